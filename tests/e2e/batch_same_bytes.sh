#!/usr/bin/env bash
# The window and tintara-batch write the same bytes: tone a colour JPEG with tintara-batch, then
# in the real window type the tint (-22, 16), open the same file through the open dialog, convert
# and save it, and compare the two files byte for byte.
#   batch_same_bytes.sh /path/to/tintara /path/to/tintara-batch /path/to/photo.jpg
source "$(dirname "$0")/lib.sh"

cp "$3" "$E2E_TMP/photo.jpg"
"$2" -q -t -22,16 -o "$E2E_TMP/batch.bmp" "$E2E_TMP/photo.jpg" || e2e_fail "tintara-batch failed"

e2e_start "$1"
read -r X Y < <(e2e_position "$E2E_WINDOW")
# The middle of the picture panel (client 400,40 184x288) shows each step once it is done; the
# convert and save buttons take clicks only once the picture is open.
CX=$((X + 400 + 92)) CY=$((Y + 40 + 143))
e2e_type_into_edit 128 -22
e2e_type_into_edit 312 16
empty=$(e2e_pixel "$CX" "$CY")
e2e_answer_dialog 400 "開く" "$E2E_TMP/photo.jpg"
e2e_wait e2e_pixel_changed "$CX" "$CY" "$empty" || e2e_fail "the photo was never shown"
photo=$(e2e_pixel "$CX" "$CY")
xdotool mousemove $((X + 456 + 12)) $((Y + 20)) click 1
e2e_wait e2e_pixel_changed "$CX" "$CY" "$photo" || e2e_fail "the photo was never converted"
e2e_answer_dialog 424 "名前を付けて保存" "$E2E_TMP/window.bmp"
e2e_wait_file "$E2E_TMP/window.bmp" "$(stat -c %s "$E2E_TMP/batch.bmp")"
e2e_screenshot "${E2E_SHOT:-$E2E_TMP/batch_same_bytes.png}"

cmp "$E2E_TMP/window.bmp" "$E2E_TMP/batch.bmp" || e2e_fail "the window and tintara-batch wrote different bytes"
e2e_pass
