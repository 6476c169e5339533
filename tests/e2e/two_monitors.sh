#!/usr/bin/env bash
# On two monitors side by side, a 1920 x 1080 one and a 1366 x 768 one to its right, their tops
# aligned: the window opens whole on them, moved the least from its stored place. One stored
# across both and hanging below the smaller moves up only, as far as the smaller needs; one
# below the smaller alone moves up onto it; one on the big monitor alone stays on it.
#   two_monitors.sh /path/to/tintara
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_close.sh"
program=$1

# One X screen holding both monitors, as the server tells its clients.
e2e_start_x 3286x1080x24
xrandr --setmonitor big 1920/508x1080/286+0+0 screen >/dev/null
xrandr --setmonitor small 1366/361x768/203+1920+0 none >/dev/null

# Starts the program with the window stored at LEFT TOP (600 x 406) and expects it at X Y.
#   expect_opened_at LEFT TOP X Y
expect_opened_at() {
  e2e_store_settings "$1" "$2" 600 406 0 0
  e2e_start "$program"
  e2e_wait_painted "$E2E_WINDOW"
  e2e_shot "two-monitors-$1-$2.png"
  local opened
  opened="$(e2e_position "$E2E_WINDOW") $(e2e_size "$E2E_WINDOW")"
  [ "$opened" = "$3 $4 592 379" ] || e2e_fail "stored at $1,$2, opened at $opened, not at $3 $4"
  close_program
}

expect_opened_at 1870 700 1870 362
expect_opened_at 2500 900 2500 362
expect_opened_at 1000 900 1000 674
expect_opened_at 1000 600 1000 600
expect_clean_exits
e2e_pass
