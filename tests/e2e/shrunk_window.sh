#!/usr/bin/env bash
# Another client shrinks the window to 1 x 1 in the middle of a drag on the colour plane (there
# is no window manager to refuse it): the window advertises its minimum in its size hints, takes
# that size back at once, and the drag goes on picking tints.
#   shrunk_window.sh /path/to/tintara
source "$(dirname "$0")/lib.sh"
e2e_start "$1"
hints=$(xprop -id "$E2E_WINDOW" WM_NORMAL_HINTS)
[[ "$hints" == *"minimum size: 592 by 379"* ]] || e2e_fail "no minimum in the size hints: $hints"

read -r wx wy < <(e2e_position "$E2E_WINDOW")
xdotool mousemove $((wx + 8 + 180)) $((wy + 8 + 150)) mousedown 1
xdotool windowsize "$E2E_WINDOW" 1 1
# Past the plane's top-left corner: the tint (-128, 127), shown as the window's colour.
xdotool mousemove 0 0 mouseup 1
size_is() { [ "$(e2e_size "$E2E_WINDOW")" = "$1" ]; }
e2e_wait size_is "592 379" || e2e_fail "the window is $(e2e_size "$E2E_WINDOW")"
e2e_wait_pixel $((wx + 2)) $((wy + 2)) 255,145,0
e2e_pass
