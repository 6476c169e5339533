#!/usr/bin/env bash
# The real program starts with its main window at the stored size and icon; a click on the logo
# opens the about box centred on the screen with one size only, Esc leaves it open and Enter
# closes it.
# Screenshots go to $TINTARA_E2E_SHOTS when that is set.
source "$(dirname "$0")/lib.sh"

e2e_start "$1"
[ "$(e2e_size "$E2E_WINDOW")" = "592 379" ] || e2e_fail "client size $(e2e_size "$E2E_WINDOW"), not 592 379"
[[ "$(xprop -id "$E2E_WINDOW" _NET_WM_ICON)" == *"Icon (32 x 32)"* ]] || e2e_fail "the main window has no 32 x 32 icon"
e2e_wait_painted "$E2E_WINDOW"
e2e_shot shell_main.png

read -r x y < <(e2e_position "$E2E_WINDOW")
xdotool mousemove $((x + 549)) $((y + 20)) click 1
about=$(e2e_wait_window "バージョン情報")
[ "$(e2e_size "$about")" = "435 88" ] || e2e_fail "about box client size $(e2e_size "$about")"
hints=$(xprop -id "$about" WM_NORMAL_HINTS)
[[ "$hints" == *"minimum size: 435 by 88"* && "$hints" == *"maximum size: 435 by 88"* ]] ||
  e2e_fail "the about box offers other sizes: $hints"
[ "$(e2e_position "$about")" = "418 454" ] || e2e_fail "about box at $(e2e_position "$about"), not centred"
e2e_wait_painted "$about"
e2e_shot shell_about.png

# Keys go to the window under the pointer (no window manager): point at the box's texts.
read -r ax ay < <(e2e_position "$about")
xdotool mousemove $((ax + 100)) $((ay + 60))
# Nothing shows that Esc was handled and ignored, but the program takes input in order: once
# the OK button (client 344,4 89x29) shows a press that came after the key, the key was
# handled. Released away from the button, the press clicks nothing.
face_x=$((ax + 344 + 10)) face_y=$((ay + 4 + 14))
face=$(e2e_pixel "$face_x" "$face_y")
xdotool key Escape
xdotool mousemove "$face_x" "$face_y" mousedown 1
e2e_wait e2e_pixel_changed "$face_x" "$face_y" "$face" || e2e_fail "the OK button never showed the press"
e2e_window "バージョン情報" >/dev/null || e2e_fail "Esc closed the about box"
xdotool mousemove $((ax + 100)) $((ay + 60)) mouseup 1
xdotool key Return
e2e_wait_gone "バージョン情報"
kill -0 "$E2E_APP_PID" || e2e_fail "the program ended"
e2e_shot shell_after_about.png
e2e_pass
