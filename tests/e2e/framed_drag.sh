#!/usr/bin/env bash
# A drag on the colour plane at a scale factor (QT_SCALE_FACTOR) in a window that a window
# manager (twm) has framed: the pointer is held on the plane's device pixels, found where the
# X server puts the framed window, and the far corners give their tints.
#   framed_drag.sh SCALE /path/to/tintara
source "$(dirname "$0")/lib.sh"
export QT_SCALE_FACTOR=$1
program=$2

# Near the screen's top-left corner, so that the whole plane is on the screen at scale 2.
e2e_store_settings 16 16 600 406 0 0

# twm frames every window with a title bar and places it where the program asks; X's built-in
# font serves its titles.
printf '%s\n' 'UsePPosition "on"' 'NoGrabServer' 'TitleFont "fixed"' 'ResizeFont "fixed"' 'MenuFont "fixed"' \
  'IconFont "fixed"' 'IconManagerFont "fixed"' >"$E2E_TMP/twmrc"
e2e_start_x
twm -f "$E2E_TMP/twmrc" >"$E2E_TMP/twm.log" 2>&1 &  # it ends with the X server
e2e_start "$program"

# Framed: the window's parent is twm's frame, no longer the root window.
in_frame() {
  xwininfo -id "$E2E_WINDOW" -children | awk '/Root window id/{r = $4} /Parent window id/{p = $4} END{exit p == r}'
}
# The client area's place on the screen, as the X server has it inside the frame.
absolute() { xwininfo -id "$E2E_WINDOW" | awk -F: '/Absolute upper-left X/{x = $2} /Absolute upper-left Y/{y = $2} END{print x + 0, y + 0}'; }
e2e_wait in_frame || e2e_fail "twm never framed the window: $(cat "$E2E_TMP/twm.log")"
e2e_wait_painted "$E2E_WINDOW"
read -r X Y < <(absolute)
left=$((X + $(e2e_edge 8))) top=$((Y + $(e2e_edge 8)))
right=$((X + $(e2e_edge 368) - 1)) bottom=$((Y + $(e2e_edge 310) - 1))

centre_y=$(((top + bottom) / 2))
xdotool mousemove $(((left + right) / 2)) "$centre_y" mousedown 1
# A pixel past the plane's right edge, until the program holds the pointer there: the move to
# the far corner must start inside the hold. Reaching the bottom row straight from the middle
# gives the Cr bar's end, -127; a move made before the hold would end elsewhere, and on the
# bottom row the tint then keeps -128.
e2e_wait e2e_lands_at $((right + 1)) "$centre_y" "$right" "$centre_y" ||
  e2e_fail "pointer at $(e2e_pointer), not held at the plane's edge $right $centre_y"
e2e_wait e2e_lands_at 1279 1023 "$right" "$bottom" ||
  e2e_fail "pointer at $(e2e_pointer), not held at the plane's corner $right $bottom"
e2e_wait_pixel "$((X + $(e2e_device 396)))" "$((Y + $(e2e_device 200)))" 13,238,255  # (127, -127)
e2e_lands_at 0 0 "$left" "$top" ||
  e2e_fail "pointer at $(e2e_pointer), not held at the plane's corner $left $top"
e2e_wait_pixel "$((X + $(e2e_device 396)))" "$((Y + $(e2e_device 200)))" 255,145,0   # (-128, 127)
xdotool mouseup 1
e2e_pass
