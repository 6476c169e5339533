# The files an installation holds below its prefix, sorted, one a line.
#   installed_files HAS_BATCH      (run from the source folder)
installed_files() {
  local id=io.github.tintara.Tintara size
  {
    echo bin/tintara
    echo "share/applications/$id.desktop"
    echo "share/metainfo/$id.metainfo.xml"
    for size in 16 22 24 32 48 64 128 256; do echo "share/icons/hicolor/${size}x$size/apps/$id.png"; done
    echo "share/icons/hicolor/scalable/apps/$id.svg"
    echo share/man/man1/tintara.1.gz
    command -v po4a-translate >/dev/null && echo share/man/ja/man1/tintara.1.gz
    echo share/doc/tintara/LICENSE
    if [ "$1" = 1 ]; then
      echo bin/tintara-batch
      echo share/bash-completion/completions/tintara-batch
      echo share/zsh/site-functions/_tintara-batch
      echo share/fish/vendor_completions.d/tintara-batch.fish
      for po in po/*.po; do echo "share/locale/$(basename "$po" .po)/LC_MESSAGES/tintara-batch.mo"; done
      [ -e docs/tintara-batch.1 ] && echo share/man/man1/tintara-batch.1.gz
      command -v po4a-translate >/dev/null && echo share/man/ja/man1/tintara-batch.1.gz
    fi
  } | LC_ALL=C sort
}

# Fails the test when two sorted lists differ, showing the difference.
#   same_files WHAT EXPECTED ACTUAL
same_files() {
  diff -u <(echo "$2") <(echo "$3") || { echo "FAIL: $1 holds other files than expected" >&2; exit 1; }
}
