#!/usr/bin/env bash
# An installation into a temporary folder (DESTDIR, under a prefix of its own): the files it
# holds, the desktop entry and the AppStream file as the desktop's validators see them, and the
# installed program started as a file manager's "Open with" starts it: outside the source and
# build folders, under its own X server, with a picture named on its command line.
#   install_tree.sh BUILD_DIR HAS_BATCH      (run from the source folder)
source tests/e2e/lib.sh
source tests/install/files.sh
build=$1 has_batch=$2
id=io.github.tintara.Tintara

# Everything a plain install holds is in the unnamed component; naming it keeps the install's
# list of files out of build/install_manifest.txt, which belongs to the user's own install.
prefix=/opt/tintara
DESTDIR="$E2E_TMP/root" cmake --install "$build" --prefix "$prefix" --component Unspecified >"$E2E_TMP/install.log" ||
  e2e_fail "cmake --install failed: $(cat "$E2E_TMP/install.log")"
installed=$E2E_TMP/root$prefix
same_files "the installation" "$(installed_files "$has_batch")" \
  "$(cd "$installed" && find . -type f -o -type l | sed 's#^\./##' | LC_ALL=C sort)"

# The installed command finds its Japanese texts beside its bin folder. The help is read whole
# before it is searched: grep -q would stop reading at the first match, and the command, still
# writing, would end on a broken pipe that pipefail counts as a failure.
if [ "$has_batch" = 1 ]; then
  help_ja=$(LC_ALL=ja_JP.UTF-8 "$installed/bin/tintara-batch" --help) || e2e_fail "tintara-batch --help failed"
  grep -q '^使い方: tintara-batch' <<<"$help_ja" ||
    e2e_fail "the installed tintara-batch does not speak Japanese in a Japanese locale"
fi

desktop=$installed/share/applications/$id.desktop
metainfo=$installed/share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop" || e2e_fail "desktop-file-validate refused the desktop entry"
appstreamcli validate --no-net "$metainfo" || e2e_fail "appstreamcli refused the AppStream file"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Icon)" = "$id" ] || e2e_fail "the desktop entry names the icon $(entry Icon)"
provided=$(sed -n 's#.*<binary>\(.*\)</binary>.*#\1#p' "$metainfo" | LC_ALL=C sort)
[ "$provided" = "$(ls "$installed/bin" | LC_ALL=C sort)" ] || e2e_fail "the AppStream file provides '$provided'"

# This test's own X server: Xvfb picks a free display itself and reports it (-displayfd).
exec {x_fd}< <(exec Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 1280x1024x24 2>"$E2E_TMP/xvfb.log")
E2E_X_PID=$!
read -r -t 60 -u "$x_fd" display || e2e_fail "the X server did not start: $(cat "$E2E_TMP/xvfb.log")"
export DISPLAY=":$display"

# The installed program, started in a folder of pictures with two of them named: the first opens.
mkdir "$E2E_TMP/pictures"
e2e_bmp "$E2E_TMP/pictures/red.bmp" 50 50 '\000\000\377'
e2e_bmp "$E2E_TMP/pictures/blue.bmp" 50 50 '\377\000\000'
cd "$E2E_TMP/pictures"
e2e_start "$installed/bin/tintara" red.bmp blue.bmp

# The preview panel's client rectangle is 400,40 184x288; the square picture is fitted into its
# middle, so the panel's centre shows the first picture.
read -r x y < <(e2e_position "$E2E_WINDOW")
e2e_wait_pixel $((x + 400 + 92)) $((y + 40 + 143)) 255,0,0

# Docks group the window under the desktop entry by its window class.
class=$(xprop -id "$E2E_WINDOW" WM_CLASS | sed -E 's/.*, "(.*)"$/\1/')
[ "$class" = "$(entry StartupWMClass)" ] || e2e_fail "window class '$class', desktop entry '$(entry StartupWMClass)'"

if [ "$has_batch" = 1 ]; then
  version=$("$installed/bin/tintara-batch" --version) || e2e_fail "tintara-batch --version failed"
  [ -n "$version" ] || e2e_fail "tintara-batch --version printed nothing"
fi
e2e_pass
