#!/usr/bin/env bash
# The program on a Wayland compositor with no X server at all (weston's headless backend): it
# starts natively and its window is drawn, with the stored tint as background, on the
# compositor's own screenshot. The headless compositor offers no pointer, so the hold during a
# drag is tested in wayland_drag.sh. Skipped where weston is not installed. The screenshot goes
# to $TINTARA_E2E_SHOTS when that is set.
#   wayland_smoke.sh /path/to/tintara
source "$(dirname "$0")/lib.sh"
program=$1

# The tint (-128, -127), whose green background is found on the screenshot.
e2e_store_settings 16 16 600 406 -128 -127

# Pixman draws the screen, which headless weston leaves undrawn by default; --debug lets the
# screenshooter take it.
e2e_start_weston --backend=headless-backend.so --use-pixman --debug --width=1024 --height=768
unset DISPLAY
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$program" >"$E2E_TMP/app.log" 2>&1 &
E2E_APP_PID=$!

titled() { grep -qE 'xdg_toplevel@[0-9]+\.set_title\("Tintara"\)' "$E2E_TMP/app.log"; }
e2e_wait titled || e2e_fail "no Wayland window titled Tintara: $(tail -n 3 "$E2E_TMP/app.log")"
# The screenshooter writes its file into the folder it runs in.
mkdir -p "$E2E_TMP/shots"
green_shown() {
  rm -f "$E2E_TMP"/shots/*.png
  (cd "$E2E_TMP/shots" && weston-screenshooter >/dev/null 2>&1) || return 1
  local shot
  shot=$(echo "$E2E_TMP"/shots/*.png)
  [ "$(convert "$shot" -fill black +opaque 'rgb(13,255,0)' -format '%[fx:mean>0]' info:)" = 1 ]
}
e2e_wait green_shown || e2e_fail "the window's green background never showed on the compositor's screen"
if [ -n "${TINTARA_E2E_SHOTS:-}" ]; then
  mkdir -p "$TINTARA_E2E_SHOTS"
  cp "$E2E_TMP"/shots/*.png "$TINTARA_E2E_SHOTS/wayland-headless.png"
fi
e2e_pass
