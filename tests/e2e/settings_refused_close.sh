#!/usr/bin/env bash
# A read-only settings store: the program starts with the stored place and size; the first
# close shows "'Top' の設定に失敗しました." and the window stays open; after the box is
# dismissed, a second close ends the program. The store is left as it was.
#   settings_refused_close.sh /path/to/tintara
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_close.sh"
program=$1
store="$XDG_CONFIG_HOME/Korvel/Tintara.reg"

mkdir -p "$(dirname "$store")"
printf '%s\n' REGEDIT4 '' '[HKEY_CURRENT_USER\Software\Korvel\Tintara]' '"Top"=dword:00000032' \
  '"Left"=dword:0000003c' '"Height"=dword:00000258' '"Width"=dword:00000320' '"Cb"=dword:0000006a' \
  '"Cr"=dword:00000090' '"Dir"="/pictures/"' '' >"$store"
chmod 444 "$store"
cp "$store" "$E2E_TMP/store-before"

e2e_start "$program"
[ "$(e2e_position "$E2E_WINDOW") $(e2e_size "$E2E_WINDOW")" = "60 50 792 573" ] ||
  e2e_fail "window at $(e2e_position "$E2E_WINDOW") $(e2e_size "$E2E_WINDOW"), not the stored place and size"

# The error box is the other visible window titled "Tintara".
request_close
box=
for _ in $(seq 50); do
  box=$(xdotool search --onlyvisible --name '^Tintara$' | grep -vx "$E2E_WINDOW" | head -n 1 || true)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || e2e_fail "no error box after the refused close"
kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the program ended although the settings were not stored"
sleep 0.3

# The box has the focus: Enter presses its OK button.
xdotool key Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Tintara$' | grep -qx "$box" || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^Tintara$' | grep -qx "$box" && e2e_fail "the error box did not close"
xdotool search --onlyvisible --name '^Tintara$' | grep -qx "$E2E_WINDOW" ||
  e2e_fail "the main window did not stay open after the refused close"

close_program
cmp -s "$store" "$E2E_TMP/store-before" || e2e_fail "the read-only store was changed"
expect_clean_exits
e2e_pass
