#!/usr/bin/env bash
# The main road at a scale factor (QT_SCALE_FACTOR): a place stored far off the 1280 x 1024
# screen opens on it; a drag on the colour plane holds the pointer on the plane's device pixels
# and picks the centre's and each corner's tint; a picture is opened, converted and saved through
# the dialogs; the place is stored at close, and the window opens there again.
# Screenshots go to $TINTARA_E2E_SHOTS when that is set.
#   scaled_paths.sh SCALE /path/to/tintara
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_close.sh"
export QT_SCALE_FACTOR=$1
program=$2

e2e_store_settings 2500 1500 600 406 0 0
e2e_bmp "$E2E_TMP/white.bmp" 50 50 '\377\377\377'

e2e_start "$program"
read -r X Y < <(e2e_position "$E2E_WINDOW")
read -r W H < <(e2e_size "$E2E_WINDOW")
# Moved the least onto the screen: its outer rectangle, the client area and the frame that the
# layouts assume (8 x 27 pixels), against the screen's right and bottom edges.
awk -v x="$X" -v y="$Y" -v w="$W" -v h="$H" -v s="$QT_SCALE_FACTOR" \
  'BEGIN { r = 1280 - x - w - 8 * s; b = 1024 - y - h - 27 * s; exit !(x >= 0 && y >= 0 && r * r <= 4 && b * b <= 4) }' ||
  e2e_fail "window at $X,$Y, $W x $H: not moved onto the 1280 x 1024 screen"
e2e_wait_painted "$E2E_WINDOW"
e2e_shot "scale-$QT_SCALE_FACTOR-opened.png"
if grep -q fonts-ipafont "$E2E_TMP/app.log"; then e2e_fail "a warning about the fonts: $(cat "$E2E_TMP/app.log")"; fi

# The plane's device pixels, and a device pixel of the window's background beside it.
left=$((X + $(e2e_edge 8))) top=$((Y + $(e2e_edge 8)))
right=$((X + $(e2e_edge 368) - 1)) bottom=$((Y + $(e2e_edge 310) - 1))
background_x=$((X + $(e2e_device 396))) background_y=$((Y + $(e2e_device 200)))
# Moves toward X Y, expects the pointer held at HX HY and the window in the colour of the tint.
pick() {
  e2e_wait e2e_lands_at "$1" "$2" "$3" "$4" || e2e_fail "pointer at $(e2e_pointer), expected $3 $4"
  e2e_wait_pixel "$background_x" "$background_y" "$5"
}
centre_x=$(((left + right) / 2)) centre_y=$(((top + bottom) / 2))
xdotool mousemove "$centre_x" "$centre_y" mousedown 1
pick "$centre_x" "$centre_y" "$centre_x" "$centre_y" 192,192,192  # (0, 0)
# Toward the screen's corners and edges, far past the plane's.
pick 1279 0 "$right" "$top" 255,57,255          # (127, 127)
pick 1279 "$centre_y" "$right" "$centre_y" 192,148,255  # (127, 0); Cb 128 would be 192,147,255
pick 1279 1023 "$right" "$bottom" 13,238,255    # (127, -127): the Cr bar's end
pick 0 1023 "$left" "$bottom" 12,255,0          # (-128, -128)
pick 0 0 "$left" "$top" 255,145,0               # (-128, 127)
e2e_shot "scale-$QT_SCALE_FACTOR-dragging.png"
xdotool mouseup 1
e2e_wait e2e_lands_at 1270 1010 1270 1010 || e2e_fail "pointer still held at $(e2e_pointer) after the release"

# Open, convert: the white picture turns the tint (-128, 127) of the luminance 254.
preview_x=$((X + $(e2e_device 492))) preview_y=$((Y + $(e2e_device 183)))
e2e_answer_dialog 400 "開く" "$E2E_TMP/white.bmp"
e2e_wait_pixel "$preview_x" "$preview_y" 255,255,255
xdotool mousemove $((X + $(e2e_device 468))) $((Y + $(e2e_device 20))) click 1
e2e_wait_pixel "$preview_x" "$preview_y" 255,207,27
e2e_shot "scale-$QT_SCALE_FACTOR-converted.png"
e2e_answer_dialog 424 "名前を付けて保存" "$E2E_TMP/result.bmp"
e2e_wait_file "$E2E_TMP/result.bmp" 7654
[ "$(od -An -tu1 -j54 -N3 "$E2E_TMP/result.bmp" | tr -s ' ')" = " 27 207 255" ] ||
  e2e_fail "result pixel $(od -An -tu1 -j54 -N3 "$E2E_TMP/result.bmp")"

# The place is stored in logical pixels; the next start opens the window at the same device place.
close_program
left_stored=$((16#$(e2e_stored Left))) top_stored=$((16#$(e2e_stored Top)))
awk -v l="$left_stored" -v t="$top_stored" -v x="$X" -v y="$Y" -v s="$QT_SCALE_FACTOR" \
  'BEGIN { d1 = l * s - x; d2 = t * s - y; exit !(d1 > -1 && d1 < 1 && d2 > -1 && d2 < 1) }' ||
  e2e_fail "stored place $left_stored,$top_stored for the window at $X,$Y"
e2e_start "$program"
[ "$(e2e_position "$E2E_WINDOW") $(e2e_size "$E2E_WINDOW")" = "$X $Y $W $H" ] ||
  e2e_fail "opened again at $(e2e_position "$E2E_WINDOW"), $(e2e_size "$E2E_WINDOW"), not at $X $Y, $W $H"
close_program
[ "$((16#$(e2e_stored Left))),$((16#$(e2e_stored Top)))" = "$left_stored,$top_stored" ] ||
  e2e_fail "the stored place moved to $((16#$(e2e_stored Left))),$((16#$(e2e_stored Top)))"
expect_clean_exits
e2e_pass
