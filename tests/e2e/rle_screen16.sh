#!/usr/bin/env bash
# On a screen of 16 bits per pixel a run-length encoded bitmap is held, shown and saved at 16
# bits (5-5-5). A name too long for its folder is tried and refused with the error box.
#   rle_screen16.sh /path/to/tintara
source "$(dirname "$0")/lib.sh"

e2e_start_x 1280x1024x16

# A 40 x 20 RLE8 file: the bottom 10 rows red (index 1), the top 10 blue (index 0).
le32() { printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $(($1 >> 8 & 255)))\\$(printf %03o $(($1 >> 16 & 255)))\\$(printf %03o $(($1 >> 24 & 255)))"; }
{
  printf 'BM'; le32 $((62 + 82)); le32 0; le32 62
  le32 40; le32 40; le32 20; printf '\001\000\010\000'; le32 1; le32 82; le32 2835; le32 2835; le32 2; le32 0
  printf '\377\000\000\000\000\000\377\000'
  for ((y = 0; y < 20; y++)); do printf "\\050\\$((y < 10 ? 1 : 0))\\000\\000"; done
  printf '\000\001'
} >"$E2E_TMP/runs.bmp"

e2e_start "$1"
read -r X Y < <(e2e_position "$E2E_WINDOW")
e2e_answer_dialog 400 "開く" "$E2E_TMP/runs.bmp"
# The picture (wider than the area's proportion) fills the panel's width around its centre.
CX=$((X + 400 + 92)) CY=$((Y + 40 + 144))
e2e_wait_pixel "$CX" $((CY + 20)) 255,0,0
e2e_wait_pixel "$CX" $((CY - 20)) 0,0,255

# The error box is a second window titled Tintara.
windows() { [ "$(xdotool search --onlyvisible --name '^Tintara$' | wc -l)" = "$1" ]; }
long="$E2E_TMP/$(printf 'n%.0s' $(seq 300)).bmp"
e2e_answer_dialog 424 "名前を付けて保存" "$long"
e2e_wait windows 2 || e2e_fail "no error box for a name of 300 characters"
e2e_screenshot "${E2E_SHOT:-$E2E_TMP/rle_screen16_error.png}"
xdotool key Return
e2e_wait windows 1 || e2e_fail "the error box stayed open"

e2e_answer_dialog 424 "名前を付けて保存" "$E2E_TMP/saved.bmp"
# 62 bytes of headers and palette, then 20 rows of 40 pixels of 2 bytes.
e2e_wait_file "$E2E_TMP/saved.bmp" $((62 + 20 * 80))
field() { od -An -tu"$2" -j"$1" -N"$2" "$E2E_TMP/saved.bmp" | tr -d ' '; }
[ "$(field 28 2)" = 16 ] || e2e_fail "saved at $(field 28 2) bits per pixel"
[ "$(field 30 4)" = 0 ] || e2e_fail "saved with compression $(field 30 4)"
# Two palette entries follow the header; the first pixel of the bottom row is red in 5-5-5.
[ "$(field 10 4)" = 62 ] || e2e_fail "pixel offset $(field 10 4)"
[ "$(field 62 2)" = $((0x7C00)) ] || e2e_fail "first pixel $(field 62 2)"
e2e_pass
