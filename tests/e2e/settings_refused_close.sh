#!/usr/bin/env bash
# Settings stores that refuse writes, on the real desktop path of the error box.
# 1. No store can be made (a file where its folder belongs): the start shows
#    "'Top' の設定に失敗しました." and the window still opens, with the stored layout's place
#    and size; the first close shows the box again and keeps the window; the second ends it.
# 2. A read-only store: the stored place and size are used; the first close is refused the same
#    way, the second ends the program, and the store is left as it was.
#   settings_refused_close.sh /path/to/tintara
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_close.sh"
program=$1

# The error box: a visible window titled "Tintara" other than the main window.
error_box() { xdotool search --onlyvisible --name '^Tintara$' 2>/dev/null | grep -vx "${E2E_WINDOW:-}" | head -n 1 | grep .; }
wait_error_box() {
  e2e_wait error_box >/dev/null || e2e_fail "no error box"
  error_box
}

# Presses the box's OK button with Enter once the box has the focus, and waits until it is gone.
box_gone() { ! xdotool search --onlyvisible --name '^Tintara$' | grep -qx "$1"; }
dismiss_error_box() {
  e2e_wait_focus "$1"
  xdotool key Return
  e2e_wait box_gone "$1" || e2e_fail "the error box did not close"
}

expect_place_and_size() {
  [ "$(e2e_position "$E2E_WINDOW") $(e2e_size "$E2E_WINDOW")" = "$1" ] ||
    e2e_fail "window at $(e2e_position "$E2E_WINDOW") $(e2e_size "$E2E_WINDOW"), expected $1"
}

# The first close is refused with the box and keeps the window; the second ends the program.
expect_refused_close() {
  request_close
  box=$(wait_error_box)
  kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the program ended although the settings were not stored"
  dismiss_error_box "$box"
  xdotool search --onlyvisible --name '^Tintara$' | grep -qx "$E2E_WINDOW" ||
    e2e_fail "the main window did not stay open after the refused close"
  close_program
}

# 1. No store can be made.
echo "a file where the settings folder belongs" >"$XDG_CONFIG_HOME/Korvel"
e2e_start_x
"$program" >"$E2E_TMP/app.log" 2>&1 &
E2E_APP_PID=$!
E2E_WINDOW=
box=$(wait_error_box)
dismiss_error_box "$box"
E2E_WINDOW=$(e2e_wait_window Tintara)
expect_place_and_size "204 375 592 379"
expect_refused_close
rm "$XDG_CONFIG_HOME/Korvel"

# 2. A read-only store with every value.
mkdir -p "$(dirname "$E2E_STORE")"
printf '%s\n' REGEDIT4 '' '[HKEY_CURRENT_USER\Software\Korvel\Tintara]' '"Top"=dword:00000032' \
  '"Left"=dword:0000003c' '"Height"=dword:00000258' '"Width"=dword:00000320' '"Cb"=dword:0000006a' \
  '"Cr"=dword:00000090' '"Dir"="/pictures/"' '' >"$E2E_STORE"
chmod 444 "$E2E_STORE"
cp "$E2E_STORE" "$E2E_TMP/store-before"
e2e_start "$program"
expect_place_and_size "60 50 792 573"
expect_refused_close
cmp -s "$E2E_STORE" "$E2E_TMP/store-before" || e2e_fail "the read-only store was changed"

expect_clean_exits
e2e_pass
