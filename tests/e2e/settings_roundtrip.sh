#!/usr/bin/env bash
# The settings survive a restart: start on an empty settings folder, move and resize the window,
# type a tint into the edit boxes, close the window as a desktop would, start again and find
# the same place, size and tint.
#   settings_roundtrip.sh /path/to/tintara
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_close.sh"
program=$1

# Waits until the window has the given place and size (X applies them asynchronously).
geometry_is() { [ "$(e2e_position "$E2E_WINDOW") $(e2e_size "$E2E_WINDOW")" = "$1" ]; }
wait_geometry() {
  e2e_wait geometry_is "$1" ||
    e2e_fail "window at '$(e2e_position "$E2E_WINDOW") $(e2e_size "$E2E_WINDOW")', expected '$1'"
}

# The colour plane with its markers and both scroll bars, and a pixel of the background.
record_tint() {
  local x y
  read -r x y < <(e2e_position "$E2E_WINDOW")
  import -window root -crop "395x$((client_height - 67 + 16))+$x+$y" "$1"
  e2e_pixel $((x + 395)) $((y + 200))
}

client_width=700
client_height=500

e2e_start "$program"
wait_geometry "204 375 592 379"
[ -f "$E2E_STORE" ] || e2e_fail "the first start wrote no settings"

xdotool windowmove "$E2E_WINDOW" 100 80
xdotool windowsize "$E2E_WINDOW" "$client_width" "$client_height"
wait_geometry "100 80 $client_width $client_height"
e2e_type_into_edit 128 -22
e2e_type_into_edit 312 16
e2e_wait_pixel $((100 + 395)) $((80 + 200)) 214,188,153
before=$(record_tint "$E2E_TMP/before.png")
close_program

# Outer size = client size + 8 x 27; the tint stored as value + 128.
for line in '"Top"=dword:00000050' '"Left"=dword:00000064' '"Height"=dword:0000020f' \
            '"Width"=dword:000002c4' '"Cb"=dword:0000006a' '"Cr"=dword:00000090' '"Dir"=""'; do
  grep -qxF "$line" "$E2E_STORE" || { cat "$E2E_STORE" >&2; e2e_fail "the store lacks $line"; }
done

e2e_start "$program"
wait_geometry "100 80 $client_width $client_height"
e2e_wait_pixel $((100 + 395)) $((80 + 200)) "$before"
after=$(record_tint "$E2E_TMP/after.png")
[ "$after" = "$before" ] || e2e_fail "background $after after the restart, $before before"
differing=$(compare -metric AE "$E2E_TMP/before.png" "$E2E_TMP/after.png" null: 2>&1 || true)
[ "$differing" = "0" ] || e2e_fail "the colour plane, markers and bars differ in $differing pixels"
close_program

expect_clean_exits
e2e_pass
