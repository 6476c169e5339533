# Shared steps of the end-to-end tests: a private X server (or Wayland compositor), the real
# program with its own settings folder, and the window as xdotool and ImageMagick see it.
#   source lib.sh; e2e_start /path/to/tintara; ...; e2e_pass
set -euo pipefail

E2E_TMP=$(mktemp -d)
export XDG_CONFIG_HOME="$E2E_TMP/config"
# The program's settings store, a registry file in the settings folder.
E2E_STORE="$XDG_CONFIG_HOME/Korvel/Tintara.reg"
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
# Any warning from Qt (an object used across threads, a timer on a foreign thread, ...) ends the
# program at once, and so fails the test.
export QT_FATAL_WARNINGS=1

e2e_cleanup() {
  [ -n "${E2E_APP_PID:-}" ] && kill "$E2E_APP_PID" 2>/dev/null || true
  [ -n "${E2E_WESTON_PID:-}" ] && kill "$E2E_WESTON_PID" 2>/dev/null || true
  [ -n "${E2E_X_PID:-}" ] && kill "$E2E_X_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# Fails the test; says so when the program has ended, with the end of its output.
e2e_fail() {
  if [ -n "${E2E_APP_PID:-}" ] && ! kill -0 "$E2E_APP_PID" 2>/dev/null; then
    set -- "$* (the program has ended: $(tail -n 3 "$E2E_TMP/app.log"))"
  fi
  echo "FAIL: $*" >&2
  exit 1
}

# Starts this test's own X server and waits until it takes clients. Xvfb chooses a free display
# number itself and writes it to the pipe once it listens (-displayfd), so tests that run at the
# same time never share a server; -noreset keeps it from resetting when its last client leaves.
#   e2e_start_x [screen]      screen as WIDTHxHEIGHTxDEPTH, 1280x1024x24 by default
e2e_start_x() {
  local display
  exec {E2E_X_FD}< <(exec Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 "${1:-1280x1024x24}" \
                       2>"$E2E_TMP/xvfb.log")
  E2E_X_PID=$!
  read -r -t 60 -u "$E2E_X_FD" display || e2e_fail "the X server did not start: $(cat "$E2E_TMP/xvfb.log")"
  export DISPLAY=":$display"
}

# Starts this test's own Wayland compositor, weston, with the given options (a backend first) and
# waits until it takes clients; its socket lies in this test's runtime folder. Skips the test,
# saying why, where weston is not installed.
#   e2e_start_weston --backend=headless-backend.so [OPTION ...]
e2e_start_weston() {
  if ! command -v weston >/dev/null; then
    echo "SKIP: weston is not installed, so there is no Wayland compositor to test with"
    exit 77
  fi
  export WAYLAND_DISPLAY=tintara-e2e
  weston --socket="$WAYLAND_DISPLAY" --idle-time=0 --no-config "$@" >"$E2E_TMP/weston.log" 2>&1 &
  E2E_WESTON_PID=$!
  e2e_wait e2e_weston_listens || e2e_fail "weston did not start: $(tail -n 5 "$E2E_TMP/weston.log")"
}
e2e_weston_listens() { [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]; }

# Runs a check until it succeeds: a wait for what the check looks at, never a pause of a
# guessed length. Fails (status 1) at once when the program has ended, and after 60 seconds by
# the clock, well within the test's own time limit, so that a check that never succeeds is
# reported by name however slowly a loaded machine runs it. Once the program has ended the
# check runs once more, as the program may have ended just after the last run (when the end is
# what the check waits for).
#   e2e_wait COMMAND [ARG ...]
e2e_wait() {
  local deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    "$@" && return 0
    [ -z "${E2E_APP_PID:-}" ] || kill -0 "$E2E_APP_PID" 2>/dev/null || { "$@"; return; }
    sleep 0.05
  done
  return 1
}

# The id of the first visible window with the given exact title; fails when there is none.
e2e_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 | grep .; }

# Waits until a window with the given exact title is mapped; prints its id.
e2e_wait_window() {
  e2e_wait e2e_window "$1" >/dev/null || e2e_fail "no window titled '$1'"
  e2e_window "$1"
}

# Waits until no window with the given exact title is mapped.
e2e_wait_gone() { e2e_wait e2e_no_window "$1" || e2e_fail "the window '$1' stayed open"; }
e2e_no_window() { ! e2e_window "$1" >/dev/null; }

# Waits until the window has the keyboard focus (keys go there from then on).
e2e_wait_focus() { e2e_wait e2e_has_focus "$1" || e2e_fail "window $1 never got the focus"; }
e2e_has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Waits until a file exists with the given size in bytes.
e2e_wait_file() { e2e_wait e2e_file_has "$1" "$2" || e2e_fail "no file $1 of $2 bytes: $(ls -l "$1" 2>&1)"; }
e2e_file_has() { [ -f "$1" ] && [ "$(stat -c %s "$1")" = "$2" ]; }

# Waits until the screen pixel X Y has the colour "r,g,b".
e2e_wait_pixel() {
  e2e_wait e2e_pixel_is "$1" "$2" "$3" || e2e_fail "pixel $1,$2 is $(e2e_pixel "$1" "$2"), not $3"
}
e2e_pixel_is() { [ "$(e2e_pixel "$1" "$2")" = "$3" ]; }
# Whether the screen pixel X Y no longer has the colour "r,g,b" (a wait for a change whose
# colour the test cannot know beforehand).
e2e_pixel_changed() { ! e2e_pixel_is "$@"; }

# Waits until a window shows more than one colour, that is, it has been painted.
e2e_wait_painted() { e2e_wait e2e_painted "$1" || e2e_fail "window $1 was never painted"; }
e2e_painted() { [ "$(import -window "$1" -format %k info: 2>/dev/null || echo 0)" -gt 1 ]; }

# Starts the program (the X server first, when none is running yet) and waits for its window.
#   e2e_start PROGRAM [ARGUMENT ...]
e2e_start() {
  [ -n "${E2E_X_PID:-}" ] || e2e_start_x
  "$@" >"$E2E_TMP/app.log" 2>&1 &
  E2E_APP_PID=$!
  E2E_WINDOW=$(e2e_wait_window Tintara)
}

# Prints "width height" of a window.
e2e_size() {
  xdotool getwindowgeometry --shell "$1" 2>/dev/null | awk -F= '/^WIDTH/{w=$2} /^HEIGHT/{h=$2} END{print w, h}'
}

# Prints "x y" of a window's top-left corner on the screen.
e2e_position() {
  xdotool getwindowgeometry --shell "$1" 2>/dev/null | awk -F= '/^X/{x=$2} /^Y/{y=$2} END{print x, y}'
}

# Prints the colour of a screen pixel as "r,g,b".
e2e_pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'
}

# Fills the settings store as an earlier run would have left it: the window's place and size and
# the tint (the store keeps Cb and Cr plus 128), no folder.
#   e2e_store_settings LEFT TOP WIDTH HEIGHT CB CR
e2e_store_settings() {
  mkdir -p "$(dirname "$E2E_STORE")"
  {
    printf '%s\n' REGEDIT4 '' '[HKEY_CURRENT_USER\Software\Korvel\Tintara]'
    printf '"%s"=dword:%08x\n' Top "$2" Left "$1" Height "$4" Width "$3" Cb $(($5 + 128)) Cr $(($6 + 128))
    printf '%s\n' '"Dir"=""' ''
  } >"$E2E_STORE"
}

# Prints the value the settings store holds under a name, as its eight hexadecimal digits.
#   e2e_stored NAME
e2e_stored() { sed -n "s/^\"$1\"=dword://p" "$E2E_STORE"; }

# A one-colour 24-bit bitmap file: e2e_bmp FILE WIDTH HEIGHT "B G R" (bytes in octal escapes).
e2e_bmp() {
  local file=$1 w=$2 h=$3 pixel=$4 row pad size
  row=$(( (w * 3 + 3) / 4 * 4 )); pad=$(( row - w * 3 )); size=$(( row * h ))
  le32() { printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $(($1 >> 8 & 255)))\\$(printf %03o $(($1 >> 16 & 255)))\\$(printf %03o $(($1 >> 24 & 255)))"; }
  {
    printf 'BM'; le32 $((54 + size)); le32 0; le32 54
    le32 40; le32 "$w"; le32 "$h"; printf '\001\000\030\000'; le32 0; le32 "$size"; le32 2835; le32 2835; le32 0; le32 0
    for ((y = 0; y < h; y++)); do
      for ((x = 0; x < w; x++)); do printf "$pixel"; done
      for ((p = 0; p < pad; p++)); do printf '\000'; done
    done
  } >"$file"
}

# The program draws each of the layouts' pixels on QT_SCALE_FACTOR x QT_SCALE_FACTOR device
# pixels (1 x 1 when it is unset), and X gives places and sizes in device pixels.
#   e2e_device N      the device pixel in the middle of logical pixel N (from a device origin)
#   e2e_logical N     a length of N device pixels in logical pixels, rounded
#   e2e_edge N        the first device pixel at or after logical offset N (N x scale rounded up)
e2e_device() { awk -v n="$1" -v s="${QT_SCALE_FACTOR:-1}" 'BEGIN { printf "%d", (n + 0.5) * s }'; }
e2e_logical() { awk -v n="$1" -v s="${QT_SCALE_FACTOR:-1}" 'BEGIN { printf "%d", n / s + 0.5 }'; }
e2e_edge() { awk -v n="$1" -v s="${QT_SCALE_FACTOR:-1}" 'BEGIN { e = n * s; c = int(e); if (c < e) c++; print c }'; }

# The pointer's place on the screen as "x y".
e2e_pointer() { xdotool getmouselocation --shell | awk -F= '/^X/{x=$2} /^Y/{y=$2} END{print x, y}'; }
# Moves the pointer toward X Y and checks that it ends at HX HY (held there or free to go).
#   e2e_lands_at X Y HX HY
e2e_lands_at() { xdotool mousemove "$1" "$2"; [ "$(e2e_pointer)" = "$3 $4" ]; }

# Types a number into an edit box of the main window's bottom row (client left `left`) and
# applies it.
e2e_type_into_edit() {
  local left=$1 text=$2 x y height
  read -r x y < <(e2e_position "$E2E_WINDOW")
  read -r _ height < <(e2e_size "$E2E_WINDOW")
  height=$(e2e_logical "$height")
  # The edit boxes' tops are 43 pixels above the client area's bottom; they are 20 high.
  xdotool mousemove $((x + $(e2e_device $((left + 28))))) $((y + $(e2e_device $((height - 43 + 10))))) click 1
  xdotool key ctrl+a
  xdotool type -- "$text"
  xdotool key Return
}

# Clicks a tool button of the main window (client left `left`, top 8, 24 x 24) and answers the
# file dialog it opens (titled `title`) with a full path.
e2e_answer_dialog() {
  local left=$1 title=$2 answer=$3 x y dialog
  read -r x y < <(e2e_position "$E2E_WINDOW")
  xdotool mousemove $((x + $(e2e_device $((left + 12))))) $((y + $(e2e_device 20))) click 1
  dialog=$(e2e_wait_window "$title")
  e2e_wait_focus "$dialog"
  xdotool key ctrl+a
  xdotool type -- "$answer"
  xdotool key Return
  e2e_wait_gone "$title"
}

e2e_screenshot() { import -window root "$1"; }
# Keeps a screenshot for a person to look at, as $TINTARA_E2E_SHOTS/NAME, when that folder is
# set; does nothing otherwise.
#   e2e_shot NAME
e2e_shot() {
  [ -n "${TINTARA_E2E_SHOTS:-}" ] || return 0
  mkdir -p "$TINTARA_E2E_SHOTS"
  e2e_screenshot "$TINTARA_E2E_SHOTS/$1"
}

e2e_pass() { echo "PASS: $(basename "$0")"; }
