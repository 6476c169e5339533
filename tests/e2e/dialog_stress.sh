#!/usr/bin/env bash
# 300 open and save dialogs with previews on the real window under a real X server: no crash,
# and not one warning from Qt of an object used across threads.
#   dialog_stress.sh /path/to/dialog_stress_test
source "$(dirname "$0")/lib.sh"
e2e_start_x
status=0
QT_QPA_PLATFORM=xcb "$1" >"$E2E_TMP/out.log" 2>&1 || status=$?
[ "$status" = 0 ] || e2e_fail "the stress test ended with status $status: $(tail -n 20 "$E2E_TMP/out.log")"
! grep "different thread" "$E2E_TMP/out.log" || e2e_fail "Qt warned of objects across threads"
e2e_pass
