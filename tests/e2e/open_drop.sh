#!/usr/bin/env bash
# Files dropped from another program through the desktop's drag and drop: the first file is
# opened into the preview; a second picture of the same size replaces it on screen.
#   open_drop.sh TINTARA DRAG_SOURCE
source "$(dirname "$0")/lib.sh"
DRAG_SOURCE=$2

# Drags the files from a source window at the screen's right onto the point X Y and drops them.
drop() {
  local x=$1 y=$2; shift 2
  "$DRAG_SOURCE" 1100 60 "$@" >"$E2E_TMP/drag.log" 2>&1 &
  local source_pid=$!
  e2e_wait_window drag-source >/dev/null
  xdotool mousemove 1130 90 mousedown 1
  e2e_wait grep -q started "$E2E_TMP/drag.log" || e2e_fail "the drag did not start"
  local i
  for i in $(seq 1 10); do
    xdotool mousemove $((1130 + (x - 1130) * i / 10)) $((90 + (y - 90) * i / 10))
  done
  e2e_wait grep -q "over a target" "$E2E_TMP/drag.log" || e2e_fail "the window never took the drag"
  xdotool mouseup 1
  wait "$source_pid" || e2e_fail "drag source failed: $(cat "$E2E_TMP/drag.log")"
  grep -q copied "$E2E_TMP/drag.log" || e2e_fail "the window refused the drag: $(cat "$E2E_TMP/drag.log")"
}

mkdir -p "$E2E_TMP/pictures/folder"
e2e_bmp "$E2E_TMP/pictures/red.bmp" 50 50 '\000\000\377'
e2e_bmp "$E2E_TMP/pictures/blue.bmp" 50 50 '\377\000\000'
e2e_bmp "$E2E_TMP/pictures/wide.bmp" 60 30 '\000\377\000'

e2e_start "$1"
read -r X Y < <(e2e_position "$E2E_WINDOW")
# The picture panel's client rectangle is 400,40 184x288; a square picture is fitted to
# 182x182 at 1,52 inside it, so the panel's centre shows the picture.
CX=$((X + 400 + 92)) CY=$((Y + 40 + 143))

drop "$CX" "$CY" "$E2E_TMP/pictures/red.bmp" "$E2E_TMP/pictures/wide.bmp"
e2e_wait_pixel "$CX" "$CY" 255,0,0
# The top of the panel, above the fitted square, is not the picture.
[ "$(e2e_pixel "$CX" $((Y + 40 + 20)))" != "255,0,0" ] || e2e_fail "picture not fitted"

drop "$CX" "$CY" "$E2E_TMP/pictures/folder" "$E2E_TMP/pictures/wide.bmp"
[ "$(e2e_pixel "$CX" "$CY")" = "255,0,0" ] || e2e_fail "a dropped folder changed the preview"

drop "$CX" "$CY" "$E2E_TMP/pictures/blue.bmp"
e2e_wait_pixel "$CX" "$CY" 0,0,255

e2e_screenshot "${E2E_SHOT:-$E2E_TMP/open_drop.png}"
e2e_pass
