#!/usr/bin/env bash
# What the window shows under a strong tint: the status bar keeps the face colour, the two tint
# captions end before their edit boxes with a gap, and the sample list drops just below its box,
# as wide as the box and as high as its three 16-pixel entries with a one-pixel border.
#   window_look.sh /path/to/tintara
source "$(dirname "$0")/lib.sh"

# Whether every pixel of the client rectangle (x, y, width, height) has the colour "r,g,b".
all_of_colour() {
  local x=$1 y=$2 w=$3 h=$4 colour=$5
  [ -z "$(import -window root -crop "${w}x${h}+$((X + x))+$((Y + y))" -depth 8 txt:- |
    tail -n +2 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/' | grep -vx "$colour")" ]
}

e2e_start "$1"
read -r X Y < <(e2e_position "$E2E_WINDOW")
read -r _ client_height < <(e2e_size "$E2E_WINDOW")

# The first start shows the tint (-128, -127), a strong green.
tint=13,255,0
e2e_wait_pixel $((X + 392)) $((Y + 330)) "$tint"
e2e_screenshot "${E2E_SHOT:-$E2E_TMP/window_look.png}"
for x in 2 300; do
  [ "$(e2e_pixel $((X + x)) $((Y + client_height - 10)))" = "212,208,200" ] ||
    e2e_fail "status bar at $x is $(e2e_pixel $((X + x)) $((Y + client_height - 10)))"
done

# LabelCb spans 14..121 and LabelCr 198..303; the columns up to each edit box stay the tint.
label_top=$((client_height - 39))
all_of_colour 122 "$label_top" 6 12 "$tint" || e2e_fail "LabelCb's text reaches into the gap before EditCb"
all_of_colour 304 "$label_top" 8 12 "$tint" || e2e_fail "LabelCr's text reaches into the gap before EditCr"
all_of_colour 116 "$label_top" 6 12 "$tint" && e2e_fail "LabelCb's text does not reach its end"

# The sample list, opened with a click on its box (client 440, 336, 145 x 22).
xdotool mousemove $((X + 500)) $((Y + 347)) click 1
sample_list() { xwininfo -root -tree | awk '/"tintara"/ && $0 ~ /145x50\+/ {print}' | grep .; }
e2e_wait sample_list >/dev/null || e2e_fail "no list 145 x 50: $(xwininfo -root -tree | grep tintara)"
list=$(sample_list)
e2e_wait_painted "$(awk '{print $1}' <<<"$list")"
e2e_screenshot "${E2E_SHOT_LIST:-$E2E_TMP/window_look_list.png}"
[[ "$list" == *"145x50+$((X + 440))+$((Y + 358))"* ]] || e2e_fail "list not just below its box: $list"
xdotool key Escape
e2e_pass
