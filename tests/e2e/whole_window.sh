#!/usr/bin/env bash
# The window opens whole on a screen of the given size at a scale factor (QT_SCALE_FACTOR). Along
# each side, a window already on the screen keeps its stored place, one that fits is moved the
# least until it is all on the screen, and one longer than the screen starts at the screen's edge,
# so that its top-left corner and title bar are seen. The place it opens at is stored at close,
# and the next start opens it there again. First with no window manager, where the frame is the
# layouts' 8 x 27 logical pixels, then in the frame of a window manager (twm).
# Screenshots go to $TINTARA_E2E_SHOTS when that is set.
#   whole_window.sh WIDTHxHEIGHT SCALE /path/to/tintara
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/settings_close.sh"
screen=$1
export QT_SCALE_FACTOR=$2
program=$3
screen_width=${screen%x*} screen_height=${screen#*x}
e2e_start_x "${screen}x24"

# A length of logical pixels in device pixels.
device() { awk -v n="$1" -v s="$QT_SCALE_FACTOR" 'BEGIN { printf "%d", n * s + 0.5 }'; }
# Whether two places in device pixels are the same but for the rounding of logical pixels.
near() { (($1 - $2 <= 1 && $2 - $1 <= 1)); }

# The window's outer rectangle in device pixels as "left top right bottom" (right and bottom
# exclusive): with no window manager, the client area and the layouts' frame beyond its right
# and bottom edges; in twm, twm's frame (inside its border).
outer() {
  local x y w h window=$E2E_WINDOW
  if [ -n "$framed" ]; then
    window=$(xwininfo -id "$E2E_WINDOW" -children | awk '/Parent window id/{print $4}')
  fi
  read -r x y w h < <(xwininfo -id "$window" | awk -F: '/Absolute upper-left X/{x = $2}
    /Absolute upper-left Y/{y = $2} /Width/{w = $2} /Height/{h = $2} END{print x + 0, y + 0, w + 0, h + 0}')
  [ -n "$framed" ] || { w=$((w + $(e2e_edge 8))); h=$((h + $(e2e_edge 27))); }
  echo "$x $y $((x + w)) $((y + h))"
}
twm_runs() { xwininfo -root -tree | grep -q '"TWM Icon Manager"'; }
in_frame() {
  xwininfo -id "$E2E_WINDOW" -children | awk '/Root window id/{r = $4} /Parent window id/{p = $4} END{exit p == r}'
}

# Checks one side of the window's outer rectangle, from START to END in device pixels, against
# its stored place and size there in logical pixels and the screen's length in device pixels.
#   expect_side WHAT START END STORED SIZE SCREEN
expect_side() {
  local what=$1 start=$2 end=$3 stored=$4 size=$5 screen=$6
  local fail="$what from $start to $end on a screen of $screen, stored at $stored ($case, $QT_SCALE_FACTOR, ${framed:-no frame})"
  if (($(device $((stored + size))) <= screen + 1)); then
    near "$start" "$(device "$stored")" || e2e_fail "$fail: moved"
  elif (($(device "$size") <= screen + 1)); then
    ((end <= screen + 1 && start < $(device "$stored"))) || e2e_fail "$fail: not on the screen"
    # The least move puts the layouts' frame against the screen's edge; twm's frame is smaller.
    [ -n "$framed" ] || near "$end" "$screen" || e2e_fail "$fail: moved more than needed"
  else
    near "$start" 0 || e2e_fail "$fail: not at the screen's edge"
  fi
}

# Starts the program with a stored place and size in logical pixels (none: the first start's,
# 204, 375, 600 x 406), waits until it is shown and checks where it opened.
#   open_at NAME [LEFT TOP WIDTH HEIGHT]
open_at() {
  case=$1
  local left=${2:-204} top=${3:-375} width=${4:-600} height=${5:-406}
  rm -f "$E2E_STORE"
  [ $# = 1 ] || e2e_store_settings "$left" "$top" "$width" "$height" 0 0
  e2e_start "$program"
  [ -z "$framed" ] || e2e_wait in_frame || e2e_fail "twm never framed the window: $(cat "$E2E_TMP/twm.log")"
  e2e_wait_painted "$E2E_WINDOW"
  read -r L T R B < <(outer)
  e2e_shot "whole-$screen-$QT_SCALE_FACTOR-${framed:-bare}-$case.png"
  expect_side across "$L" "$R" "$left" "$width" "$screen_width"
  expect_side down "$T" "$B" "$top" "$height" "$screen_height"
}

# The place at close is the place the window has, and the next start opens it there again.
expect_place_kept() {
  close_program
  local left=$((16#$(e2e_stored Left))) top=$((16#$(e2e_stored Top)))
  near "$L" "$(device "$left")" && near "$T" "$(device "$top")" ||
    e2e_fail "stored $left,$top at close for the window at $L,$T (${framed:-no frame})"
  local opened="$L $T $R $B"
  e2e_start "$program"
  [ -z "$framed" ] || e2e_wait in_frame || e2e_fail "twm never framed the window"
  e2e_wait_painted "$E2E_WINDOW"
  [ "$(outer)" = "$opened" ] || e2e_fail "opened again at $(outer), not at $opened (${framed:-no frame})"
  close_program
}

for framed in "" twm; do
  if [ -n "$framed" ]; then
    # twm frames every window with a title bar and puts it where the program asks; X's
    # built-in font serves its titles. It ends with the X server.
    printf '%s\n' 'UsePPosition "on"' 'NoGrabServer' 'TitleFont "fixed"' 'ResizeFont "fixed"' \
      'MenuFont "fixed"' 'IconFont "fixed"' 'IconManagerFont "fixed"' >"$E2E_TMP/twmrc"
    twm -f "$E2E_TMP/twmrc" >"$E2E_TMP/twm.log" 2>&1 &
    # It makes its icon manager once it manages the screen.
    e2e_wait twm_runs || e2e_fail "twm did not start: $(cat "$E2E_TMP/twm.log")"
  fi
  open_at first-start
  close_program
  open_at on-screen 40 30 600 406
  close_program
  open_at far-off 3000 2000 700 450
  expect_place_kept
done
expect_clean_exits
e2e_pass
