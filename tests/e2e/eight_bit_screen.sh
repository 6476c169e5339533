#!/usr/bin/env bash
# On a screen of 8 bits per pixel, where Qt paints nothing, the program refuses to start: a
# message on standard error, in Japanese or English as the locale says, exit status 1, and no
# window.
#   eight_bit_screen.sh /path/to/tintara
source "$(dirname "$0")/lib.sh"
e2e_start_x 1280x1024x8
for case in "ja_JP.UTF-8:8 ビット/ピクセルの画面には表示できません" "C:a screen of 8 bits per pixel"; do
  status=0
  LC_ALL=${case%%:*} timeout 60 "$1" >"$E2E_TMP/out.log" 2>"$E2E_TMP/err.log" || status=$?
  [ "$status" = 1 ] || e2e_fail "exit status $status, not 1"
  grep -q "${case#*:}" "$E2E_TMP/err.log" || e2e_fail "no message: $(cat "$E2E_TMP/err.log")"
  e2e_no_window Tintara || e2e_fail "a window was left"
done
e2e_pass
