#!/usr/bin/env bash
# A drag on the colour plane on Wayland: the program asks the compositor to confine the pointer
# to the plane (zwp_pointer_constraints_v1.confine_pointer, seen with WAYLAND_DEBUG=client), the
# compositor keeps the pointer on the plane's last pixels however far it is pushed, the tint
# follows, and the release ends the confinement. Closing the window keeps the stored place as it
# was, since a Wayland client can neither read nor set it. Weston runs with its X11 backend in
# this test's own X server, which gives it a seat with a pointer that xdotool moves; the X
# server's pointer only feeds weston its movements. Skipped where weston is not installed.
# Screenshots go to $TINTARA_E2E_SHOTS when that is set.
#   wayland_drag.sh /path/to/tintara
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_close.sh"
program=$1
log="$E2E_TMP/app.log"

# A place far off any screen, and the tint (-128, -127), whose green background shows where the
# compositor put the window.
e2e_store_settings 2500 1500 600 406 -128 -127

e2e_start_x
# Weston's output fills its X window, 1200 x 900 at the X screen's top-left corner.
e2e_start_weston --backend=x11-backend.so --use-pixman --width=1200 --height=900
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$program" >"$log" 2>&1 &
E2E_APP_PID=$!

# The client area's top-left corner: the green background's, which shows at the area's edges
# down to the status bar (19 pixels high) along the bottom.
green_box() { convert "$E2E_TMP/screen.png" -fill black +opaque 'rgb(13,255,0)' -format %@ info: 2>/dev/null; }
window_shown() { e2e_screenshot "$E2E_TMP/screen.png" && [[ "$(green_box)" =~ ^592x360\+ ]]; }
e2e_wait window_shown || e2e_fail "the window's green client area never showed whole: $(green_box)"
IFS=+ read -r _ X Y <<<"$(green_box)"
left=$((X + 8)) top=$((Y + 8)) right=$((X + 367)) bottom=$((Y + 309))

# Weston moves its pointer by the X pointer's movements inside its window, from where it last
# put it; the X pointer entering the window from outside puts weston's pointer there too.
point_at() { xdotool mousemove 1250 1000; xdotool mousemove "$1" "$2"; }
# What weston reported of its pointer on the surface: how many times (0 before the first, for
# which grep says it found nothing), and the last place.
reports() { grep -cE 'wl_pointer@[0-9]+\.(enter|motion)\(' "$log" || true; }
last_place() {
  grep -oE 'wl_pointer@[0-9]+\.(motion\([0-9]+|enter\([0-9]+, wl_surface@[0-9]+), [0-9.]+, [0-9.]+' "$log" |
    tail -n 1 | awk -F', ' '{ printf "%d %d\n", $(NF - 1), $NF }'
}
reported_after() { [ "$(reports)" -gt "$1" ]; }
place_is() { [ "$(last_place)" = "$1" ]; }
background_is() { e2e_wait_pixel $((X + 396)) $((Y + 200)) "$1"; }

# Into the plane's centre: weston reports the place on the surface, which begins with the title
# bar and borders that Qt draws; so the surface's origin on the screen is found.
before=$(reports)
point_at $(((left + right) / 2)) $(((top + bottom) / 2))
e2e_wait reported_after "$before" || e2e_fail "the pointer never reached the window"
read -r sx sy < <(last_place)
ox=$(((left + right) / 2 - sx)) oy=$(((top + bottom) / 2 - sy))

xdotool mousedown 1
confined() {
  grep -qE 'zwp_pointer_constraints_v1@[0-9]+\.confine_pointer\(new id zwp_confined_pointer_v1@[0-9]+, wl_surface@[0-9]+, wl_pointer@[0-9]+, wl_region@[0-9]+, 1\)' "$log"
}
e2e_wait confined || e2e_fail "the press asked for no confinement"
region=$(grep -oE 'wl_region@[0-9]+\.add\([0-9, -]+\)' "$log" | tail -n 1)
[[ "$region" == *".add($((left - ox)), $((top - oy)), 360, 302)" ]] || e2e_fail "the confinement $region is not the plane"

# Pushed far past the bottom-right corner, then past the top-left: held on the plane's corner
# pixels (weston keeps the place a 256th of a pixel inside the region's far edges). The bottom
# row reached from the Cr bar's end keeps -128.
xdotool mousemove 1190 890
e2e_wait place_is "$((right - ox)) $((bottom - oy))" ||
  e2e_fail "pointer at $(last_place) on the surface, not held at the plane's corner $((right - ox)) $((bottom - oy))"
background_is 12,239,255  # (127, -128)
xdotool mousemove 10 40
e2e_wait place_is "$((left - ox)) $((top - oy))" ||
  e2e_fail "pointer at $(last_place) on the surface, not held at the plane's corner $((left - ox)) $((top - oy))"
background_is 255,145,0  # (-128, 127)
e2e_shot wayland-dragging.png
xdotool mouseup 1
released() { grep -qE 'zwp_confined_pointer_v1@[0-9]+\.destroy\(\)' "$log"; }
e2e_wait released || e2e_fail "the release did not end the confinement"

# Qt's title bar has its close button 17 pixels from the surface's right edge, 15 down.
point_at $((ox + 592 + 6 - 17)) $((oy + 15))
xdotool click 1
e2e_wait program_ended || e2e_fail "the window did not close"
status=0
wait "$E2E_APP_PID" || status=$?
E2E_APP_PID=
[ "$status" = 0 ] || e2e_fail "the program ended with status $status"
[ "$(e2e_stored Left) $(e2e_stored Top)" = "000009c4 000005dc" ] || e2e_fail "the stored place became $(e2e_stored Left) $(e2e_stored Top)"
[ "$(e2e_stored Cb) $(e2e_stored Cr)" = "00000000 000000ff" ] || e2e_fail "the stored tint is $(e2e_stored Cb) $(e2e_stored Cr), not (-128, 127)"
e2e_pass
