#!/usr/bin/env bash
# The main road in a real window: type the tint (-22, 16), open a white picture through the open
# dialog, convert it (the preview turns 255,250,215 at once) and save it through the save dialog
# under a name without an extension, which is used as typed for a bitmap file of the result.
#   convert_save.sh /path/to/tintara
source "$(dirname "$0")/lib.sh"

e2e_bmp "$E2E_TMP/white.bmp" 50 50 '\377\377\377'

e2e_start "$1"
read -r X Y < <(e2e_position "$E2E_WINDOW")
# The picture panel's client rectangle is 400,40 184x288; the square picture is fitted around
# its centre.
CX=$((X + 400 + 92)) CY=$((Y + 40 + 143))

e2e_type_into_edit 128 -22
e2e_type_into_edit 312 16
e2e_answer_dialog 400 "開く" "$E2E_TMP/white.bmp"
e2e_wait_pixel "$CX" "$CY" 255,255,255

xdotool mousemove $((X + 456 + 12)) $((Y + 20)) click 1
e2e_wait_pixel "$CX" "$CY" 255,250,215
e2e_screenshot "${E2E_SHOT:-$E2E_TMP/convert_save.png}"

e2e_answer_dialog 424 "名前を付けて保存" "$E2E_TMP/result"
e2e_wait_file "$E2E_TMP/result" 7654
# "BM", then the first pixel of the bottom row after the 54 header bytes: blue, green, red.
[ "$(head -c 2 "$E2E_TMP/result")" = BM ] || e2e_fail "result is no bitmap file"
[ "$(od -An -tu1 -j54 -N3 "$E2E_TMP/result" | tr -s ' ')" = " 215 250 255" ] || e2e_fail "result pixel $(od -An -tu1 -j54 -N3 "$E2E_TMP/result")"
e2e_pass
