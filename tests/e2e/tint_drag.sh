#!/usr/bin/env bash
# Dragging on the colour plane holds the real pointer inside the plane, the tint follows the
# pointer (window colour and markers), and the release frees the pointer.
source "$(dirname "$0")/lib.sh"
e2e_start "$1"

read -r wx wy < <(e2e_position "$E2E_WINDOW")
left=$((wx + 8)) top=$((wy + 8))          # the plane's top-left pixel on the screen
right=$((left + 359)) bottom=$((top + 301))

xdotool mousemove $((left + 180)) $((top + 150)) mousedown 1

# Out past the bottom-right corner, then past the top-left: once the program holds the pointer,
# it stops at the plane's last and first pixels.
e2e_wait e2e_lands_at $((right + 200)) $((bottom + 200)) "$right" "$bottom" ||
  e2e_fail "pointer at $(e2e_pointer), expected the plane's corner $right,$bottom"
e2e_lands_at 0 0 "$left" "$top" || e2e_fail "pointer at $(e2e_pointer), expected the plane's corner $left,$top"

# Tint (-128, 127): the window shows its colour and the markers point at the plane's corner.
e2e_wait_pixel $((wx + 2)) $((wy + 2)) 255,145,0
e2e_wait_pixel $((wx + 16)) $((wy + 8)) 255,0,0
e2e_wait_pixel $((wx + 8)) $((wy + 16)) 255,0,0
e2e_screenshot "$E2E_TMP/dragging.png"
[ -n "${E2E_KEEP:-}" ] && cp "$E2E_TMP/dragging.png" "$E2E_KEEP"

xdotool mouseup 1
e2e_wait e2e_lands_at 1200 1000 1200 1000 || e2e_fail "pointer still held at $(e2e_pointer) after the release"
e2e_pass
