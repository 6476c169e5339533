# Shared steps of the end-to-end tests: a private X server, the real program with its own
# settings folder, and the window as xdotool and ImageMagick see it.
#   source lib.sh; e2e_start /path/to/tintara; ...; e2e_pass
set -euo pipefail

E2E_TMP=$(mktemp -d)
export XDG_CONFIG_HOME="$E2E_TMP/config"
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

e2e_cleanup() {
  [ -n "${E2E_APP_PID:-}" ] && kill "$E2E_APP_PID" 2>/dev/null || true
  [ -n "${E2E_X_PID:-}" ] && kill "$E2E_X_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts Xvfb on a free display number.
e2e_start_x() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    E2E_X_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    kill "$E2E_X_PID" 2>/dev/null || true
  done
  e2e_fail "no X server could be started"
}

# Waits until a window with the given exact title is mapped; prints its id.
e2e_wait_window() {
  local title=$1 id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  e2e_fail "no window titled '$title'"
}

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
  xdotool getwindowgeometry --shell "$1" | awk -F= '/^WIDTH/{w=$2} /^HEIGHT/{h=$2} END{print w, h}'
}

# Prints "x y" of a window's top-left corner on the screen.
e2e_position() {
  xdotool getwindowgeometry --shell "$1" | awk -F= '/^X/{x=$2} /^Y/{y=$2} END{print x, y}'
}

# Prints the colour of a screen pixel as "r,g,b".
e2e_pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'
}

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

# Types a number into an edit box of the main window's bottom row (client left `left`) and
# applies it. The edit boxes' tops are 43 pixels above the client area's bottom; they are 20 high.
e2e_type_into_edit() {
  local left=$1 text=$2 x y height
  read -r x y < <(e2e_position "$E2E_WINDOW")
  read -r _ height < <(e2e_size "$E2E_WINDOW")
  xdotool mousemove $((x + left + 28)) $((y + height - 43 + 10)) click 1
  sleep 0.2
  xdotool key ctrl+a
  xdotool type -- "$text"
  xdotool key Return
  sleep 0.3
}

# Clicks a tool button of the main window (client left `left`, top 8, 24 x 24) and answers the
# file dialog it opens with a full path.
e2e_answer_dialog() {
  local x y
  read -r x y < <(e2e_position "$E2E_WINDOW")
  xdotool mousemove $((x + $1 + 12)) $((y + 20)) click 1
  sleep 1.5
  xdotool key ctrl+a
  xdotool type -- "$2"
  xdotool key Return
  sleep 1
}

e2e_screenshot() { import -window root "$1"; }

e2e_pass() { echo "PASS: $(basename "$0")"; }
