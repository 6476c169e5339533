#!/usr/bin/env bash
# The Debian package made by `cpack -G DEB` from the build: the files it holds (listed in the
# test's output), the dependencies found for its binaries beside the ones named by hand, and
# lintian's verdict when lintian is installed.
#   deb_package.sh BUILD_DIR HAS_BATCH      (run from the source folder)
set -euo pipefail
source tests/install/files.sh
build=$(realpath "$1") has_batch=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Packaged in a folder of this test's own, so that runs at the same time do not meet.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >cpack.log) ||
  fail "cpack failed: $(cat "$work/cpack.log")"
package=$(echo "$work"/tintara_*.deb)
[ -f "$package" ] || fail "no package was made"

dpkg-deb --contents "$package"
expected=$( (installed_files "$has_batch"; echo share/doc/tintara/copyright; echo share/doc/tintara/changelog.Debian.gz) |
  sed 's#^#usr/#' | LC_ALL=C sort)
same_files "the package" "$expected" \
  "$(dpkg-deb --contents "$package" | awk '$1 !~ /^d/ {print $6}' | sed 's#^\./##' | LC_ALL=C sort)"

depends=$(dpkg-deb --field "$package" Depends)
echo "Depends: $depends"
for needed in fonts-ipafont-gothic fonts-ipafont-mincho qt6-translations-l10n qt6-base-abi libqt6widgets6 \
  libjpeg62-turbo libwayland-client0; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "the package does not depend on $needed"
done
recommends=$(dpkg-deb --field "$package" Recommends)
echo "Recommends: $recommends"
[[ ", $recommends," == *", qt6-wayland"[\ ,]* ]] || fail "the package does not recommend qt6-wayland"

if command -v lintian >/dev/null; then
  lintian --fail-on error "$package" || fail "lintian found errors"
else
  echo "lintian is not installed: the package was not checked by it"
fi
echo "PASS: $(basename "$0")"
