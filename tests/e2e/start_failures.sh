#!/usr/bin/env bash
# Where the window cannot start, the program says what is missing in one line on standard error,
# in Japanese or English as the locale says, and ends with status 1 instead of aborting: with no
# display, and with no Qt plugin for the platform asked for. Where no installed font has the
# interface's Japanese characters it warns, naming the package, and still opens its window.
#   start_failures.sh /path/to/tintara
source "$(dirname "$0")/lib.sh"
program=$1

# Runs the program to its end with the given environment changes; fails unless it ended with
# status 1 and wrote exactly one line, which holds the given text. Qt's warnings of its failed
# start are what the program turns into that line, so here they are not fatal.
#   expect_refusal TEXT [env ARGUMENTS ...]
expect_refusal() {
  local text=$1 status=0
  shift
  timeout 60 env -u QT_FATAL_WARNINGS "$@" >"$E2E_TMP/out.log" 2>"$E2E_TMP/err.log" || status=$?
  [ "$status" = 1 ] || e2e_fail "'$*' ended with status $status, not 1: $(cat "$E2E_TMP/err.log")"
  [ "$(wc -l <"$E2E_TMP/err.log")" = 1 ] || e2e_fail "'$*' wrote more than one line: $(cat "$E2E_TMP/err.log")"
  grep -qF -- "$text" "$E2E_TMP/err.log" || e2e_fail "'$*' did not say '$text': $(cat "$E2E_TMP/err.log")"
}

no_display=(-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
expect_refusal "cannot connect to a display to show the window on (DISPLAY=unset, WAYLAND_DISPLAY=unset)" \
  "${no_display[@]}" LC_ALL= LC_MESSAGES= LANG=C "$program"
expect_refusal "画面に接続できません (DISPLAY=未設定, WAYLAND_DISPLAY=未設定)" \
  "${no_display[@]}" LC_ALL=ja_JP.UTF-8 "$program"
# A display that nothing serves: no server listens on a display number this high.
expect_refusal "(DISPLAY=:32700, WAYLAND_DISPLAY=unset)" -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:32700 \
  LC_ALL=C "$program"

# Qt without its Wayland plugin: a copy of the program beside a qt.conf that gives Qt an empty
# plugin folder.
mkdir -p "$E2E_TMP/bare/plugins"
cp "$program" "$E2E_TMP/bare/tintara"
printf '[Paths]\nPlugins=%s\n' "$E2E_TMP/bare/plugins" >"$E2E_TMP/bare/qt.conf"
expect_refusal 'platform plugin "wayland" is not installed. Install the package qt6-wayland' \
  QT_QPA_PLATFORM=wayland LC_ALL=C "$E2E_TMP/bare/tintara"
expect_refusal "「wayland」がインストールされていません。qt6-wayland パッケージをインストール" \
  QT_QPA_PLATFORM=wayland LC_ALL=ja_JP.UTF-8 "$E2E_TMP/bare/tintara"

# Fonts without Japanese characters only: the window opens and the warning names the package.
cat >"$E2E_TMP/fonts.conf" <<FONTS
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>$E2E_TMP/fontcache</cachedir></fontconfig>
FONTS
FONTCONFIG_FILE="$E2E_TMP/fonts.conf" LC_ALL=C e2e_start "$program"
grep -qF "Install the packages fonts-ipafont-gothic and fonts-ipafont-mincho" "$E2E_TMP/app.log" ||
  e2e_fail "no warning about the fonts: $(cat "$E2E_TMP/app.log")"
e2e_pass
