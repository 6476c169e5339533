#!/usr/bin/env bash
# tintara-batch as its users meet it, in English (C.UTF-8) and in Japanese (ja_JP.UTF-8): a
# second run on a folder skips the command's own outputs; -n keeps outputs; --dry-run writes
# nothing; - and -o - give the bytes of files; each failure names its file and cause in one
# line; help, version, the nearest name to a mistyped one; where the tint came from; --match on
# a monotone and on a photo; the bash and fish completions; and tintara's own --help and
# --version without a display.
#   command_line.sh /path/to/tintara-batch /path/to/tintara JPEG_FIXTURES COMPLETIONS
set -uo pipefail
batch=$1 window=$2 fixtures=$3 completions=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL ($lang): $*"; failures=$((failures + 1)); }

# The command, its status and its two streams, in the locale of the round.
run() { LC_ALL=$locale "$batch" "$@" >"$tmp/out" 2>"$tmp/err"; status=$?; }
expect_status() { [ "$status" = "$1" ] || fail "$2: status $status, not $1; $(cat "$tmp/err")"; }
# The stream (out or err) holds the text.
holds() { grep -qF -- "$2" "$tmp/$1" || fail "$3: standard $1 lacks '$2': $(cat "$tmp/$1")"; }
# The text in the round's language: the English, or the Japanese when they differ.
say() { if [ "$lang" = ja ] && [ $# -gt 1 ]; then echo "$2"; else echo "$1"; fi; }

cfg=$tmp/config
mkdir -p "$cfg/Korvel"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Korvel\\Tintara]\n"Cb"=dword:00000085\n"Cr"=dword:00000090\n' \
  >"$cfg/Korvel/Tintara.reg"
export XDG_CONFIG_HOME=$tmp/no-settings

for locale in C.UTF-8 ja_JP.UTF-8; do
  lang=en; [ "$locale" = ja_JP.UTF-8 ] && lang=ja
  work=$tmp/$lang
  mkdir -p "$work/shoot" && cd "$work" || exit 1
  cp "$fixtures/baseline420.jpg" shoot/a.jpg
  convert -size 12x10 gradient:red-blue shoot/b.png
  echo "a sidecar" >shoot/notes.txt

  # Re-runs: the second run writes what the first did and skips the first's outputs.
  run -t 5,16 shoot
  expect_status 0 "first run"
  cp shoot/a-tinted.bmp first.bmp
  run -v -t 5,16 shoot
  expect_status 0 "second run"
  holds err "$(say "skipped (an output of this command): shoot/a-tinted.bmp" "スキップ (このコマンドの出力): shoot/a-tinted.bmp")" "second run"
  holds err "$(say "written 2, skipped 3, failed 0, warnings 0" "書き込み 2、スキップ 3、失敗 0、警告 0")" "second run"
  cmp -s shoot/a-tinted.bmp first.bmp || fail "the second run wrote other bytes"
  [ -e shoot/a-tinted-tinted.bmp ] && fail "the second run toned the first's output"
  # An output folder inside the input folder, with -r.
  run -r -t 5,16 -d shoot/out shoot && run -v -r -t 5,16 -d shoot/out shoot
  expect_status 0 "-d inside the input, again"
  [ -e shoot/out/out ] && fail "-d inside the input: the outputs were toned into shoot/out/out"
  holds err "$(say "written 4, skipped 5" "書き込み 4、スキップ 5")" "-d inside the input, again"

  # -n: an existing output stays as it is and is counted as skipped.
  echo "keep me" >shoot/b-tinted.bmp
  run -n -v -t 5,16 shoot
  expect_status 0 "-n"
  [ "$(cat shoot/b-tinted.bmp)" = "keep me" ] || fail "-n replaced an existing output"
  holds err "$(say "skipped (its output exists): shoot/b.png" "スキップ (出力が既にある): shoot/b.png")" "-n"
  holds err "$(say "written 0, skipped 5" "書き込み 0、スキップ 5")" "-n"

  # --dry-run: the plan on standard output, nothing written; a bad command line ends with 2.
  before=$(find shoot -printf '%p %s %T@\n' | sort)
  run --dry-run -t 5,16 -d toned shoot
  expect_status 0 "--dry-run"
  holds out "shoot/a.jpg -> toned/a.bmp" "--dry-run"
  [ "$(find shoot -printf '%p %s %T@\n' | sort)" = "$before" ] && [ ! -e toned ] || fail "--dry-run changed the files"
  run --dry-run -t 500,0 shoot
  expect_status 2 "--dry-run with a bad tint"
  XDG_CONFIG_HOME=$tmp/no-settings run --dry-run shoot
  expect_status 2 "--dry-run with no tint"

  # Pipes: the same bytes as files, in two formats; standard output on a terminal is refused.
  for format in bmp png; do
    LC_ALL=$locale "$batch" -q -t 5,16 -f $format - -o - <shoot/a.jpg >piped.$format || fail "- -o - ($format) failed"
    run -q -t 5,16 -o file.$format shoot/a.jpg
    cmp -s piped.$format file.$format || fail "- -o - ($format) gave other bytes than -o file.$format"
  done
  touch ./-  # a file named - is no standard output, for -n too
  LC_ALL=$locale "$batch" -n -q -t 5,16 - -o - <shoot/a.jpg >piped-n.bmp
  cmp -s piped-n.bmp file.bmp || fail "-n - -o - with a file named - gave other bytes than -o file.bmp"
  LC_ALL=$locale script -qec "'$batch' -t 5,16 -o - shoot/a.jpg" /dev/null >"$tmp/err" 2>&1
  status=$?
  expect_status 2 "-o - on a terminal"
  holds err "$(say "standard output, which is a terminal" "標準出力が端末です")" "-o - on a terminal"
  run -t 5,16 - </dev/null
  expect_status 2 "- without -o"

  # Failures: one line each, naming the file and the cause.
  cp "$fixtures/cmyk.jpg" cmyk.jpg
  touch afile empty.png
  python3 -c "import struct; w=h=30000
open('huge.bmp','wb').write(struct.pack('<2sIHHI',b'BM',54+w*h*3,0,0,54)+struct.pack('<IiiHHIIiiII',40,w,h,1,24,0,w*h*3,0,0,0,0)+bytes(64))
open('planes.bmp','wb').write(struct.pack('<2sIHHI',b'BM',102,0,0,54)+struct.pack('<IiiHHIIiiII',40,4,4,2,24,0,48,0,0,0,0)+bytes(48))
import zlib
chunk=lambda t,d: struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d))
open('wide.png','wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',20000,8,8,2,0,0,0))+struct.pack('>I',1000)+b'IDAT')"
  while IFS='|' read -r what args line; do
    eval "set -- $args"
    (ulimit -v 4000000; LC_ALL=$locale "$batch" -t 5,16 "$@" >"$tmp/out" 2>"$tmp/err")
    status=$?
    expect_status 1 "$what"
    holds err "$line" "$what"
    [ "$(grep -cv '^tintara-batch: ' "$tmp/err")" = 1 ] || fail "$what: not one line: $(cat "$tmp/err")"
  done <<LINES
a file that is missing|missing.jpg|$(say "missing.jpg: cannot open: No such file or directory" "missing.jpg: 開けません: そのようなファイルやディレクトリはありません")
an output that cannot be created|-o afile/x.bmp shoot/a.jpg|$(say "shoot/a.jpg: cannot create afile/x.bmp: Not a directory" "shoot/a.jpg: ﾌｧｲﾙ afile/x.bmp を作成できません: ディレクトリではありません")
an output that is a device|-o /dev/null shoot/a.jpg|$(say "shoot/a.jpg: cannot create /dev/null: not a regular file" "shoot/a.jpg: ﾌｧｲﾙ /dev/null を作成できません: 通常のファイルではありません")
an output that is a file of the kernel's|-o /proc/self/oom_score_adj shoot/a.jpg|$(say "shoot/a.jpg: cannot create /proc/self/oom_score_adj: not a regular file" "shoot/a.jpg: ﾌｧｲﾙ /proc/self/oom_score_adj を作成できません: 通常のファイルではありません")
a JPEG the library refuses|cmyk.jpg|cmyk.jpg: JPEG: Unsupported color conversion request
a file whose content shows no format|empty.png|$(say "empty.png: the content is of no picture format read here, whatever the extension says" "empty.png: 内容はここで読めるどの画像形式でもありません (拡張子が何であっても)")
a bitmap the reader refuses|planes.bmp|$(say "planes.bmp: not a valid bitmap: the header gives a plane count other than 1" "planes.bmp: ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です: ヘッダーのプレーン数が 1 ではありません")
a picture larger than the bound|huge.bmp|$(say "huge.bmp: the picture is larger than the bound: a picture's pixels may take at most 1024 MiB" "huge.bmp: 画像が上限を超えています: 1 枚の画像の画素は 1024 MiB までです")
a picture wider than WebP holds, said before its cut-short pixels are read|-f webp -o wide.webp wide.png|$(say "wide.png: WebP: a WebP file holds at most 16383 pixels a side: 20000x8" "wide.png: WebP: WebP ファイルの幅と高さは 16383 画素までです: 20000x8")
LINES
  LC_ALL=$locale "$batch" -t 5,16 -o - shoot/a.jpg >/dev/full 2>"$tmp/err"
  status=$?
  expect_status 1 "standard output full"
  holds err "$(say "shoot/a.jpg: error writing standard output: No space left on device" "shoot/a.jpg: 標準出力: ｽﾄﾘｰﾑへの書き込みｴﾗｰ: デバイスに空き領域がありません")" "standard output full"
  # Standard streams closed or holding no picture: the command's own files never take their
  # descriptors, and input that shows no picture format is refused before it is copied.
  while IFS='|' read -r what redirect line; do
    eval "yes | head -c 200000000 | LC_ALL=$locale \"$batch\" -t 5,16 - -o - $redirect"
    status=$?
    expect_status 1 "$what"
    holds err "$line" "$what"
  done <<LINES
standard output closed|<shoot/a.jpg >&- 2>"$tmp/err"|$(say "-: error writing standard output: Bad file descriptor" "-: 標準出力: ｽﾄﾘｰﾑへの書き込みｴﾗｰ: 不正なファイル記述子です")
standard input closed|<&- >"$tmp/out" 2>"$tmp/err"|$(say "-: error reading: Bad file descriptor" "-: ｽﾄﾘｰﾑからの読み込みｴﾗｰ: 不正なファイル記述子です")
standard input of no picture|>"$tmp/out" 2>"$tmp/err"|$(say "-: standard input holds no picture of a format read here" "-: 標準入力はここで読める形式の画像ではありません")
LINES
  for jobs in 0 99999999999999999999; do
    run -j $jobs -t 5,16 shoot
    expect_status 2 "-j $jobs"
    holds err "$(say "--jobs: '$jobs' is not a whole number from 1 to 1024" "--jobs: '$jobs' は 1 から 1024 までの整数ではありません")" "-j $jobs"
    [ "$(wc -l <"$tmp/err")" = 2 ] || fail "-j $jobs: $(cat "$tmp/err")"
  done

  # Help and version; the nearest name to a mistyped one.
  run --help
  expect_status 0 "--help"
  holds out "$(say "Usage: tintara-batch [OPTION]... FILE|FOLDER..." "使い方: tintara-batch [オプション]... ファイル|フォルダー...")" "--help"
  grep -E '[、。] ' "$tmp/out" && fail "--help has a space after a Japanese comma or full stop"
  [ "$lang" = ja ] && grep -qwE 'FILE|FOLDER' "$tmp/out" && fail "the Japanese --help leaves FILE or FOLDER untranslated"
  holds out "  -n, --no-clobber      " "--help"
  holds out "$(say "Examples:" "例:")" "--help"
  grep -qE 'INT|TEXT|Excludes|POSITIVE' "$tmp/out" && fail "--help shows the parser's annotations"
  run --version
  expect_status 0 "--version"
  holds out "tintara-batch (Tintara) " "--version"
  holds out "$(say "Licence: MIT" "ライセンス: MIT")" "--version"
  run --sampel sepia shoot
  expect_status 2 "--sampel"
  holds err "$(say "did you mean --sample?" "--sample のことですか?")" "--sampel"
  run -s sepai shoot
  expect_status 2 "-s sepai"
  holds err "$(say "did you mean sepia?" "sepia のことですか?")" "-s sepai"

  # Transparency that the output format cannot hold is noted once a run; PNG keeps it.
  mkdir -p clear
  convert -size 6x4 xc:'rgba(200,100,50,0.5)' clear/a.png && cp clear/a.png clear/b.png
  run -t 5,16 -d clear/out clear
  expect_status 0 "transparent pictures to bitmaps"
  holds err "$(say "note: 2 pictures have transparency, which bitmap files cannot hold; they were written opaque" "注意: 透明部分のある画像 2 個を、透明度を持てないビットマップ形式のため不透明にして書き込みました")" "transparent pictures to bitmaps"
  [ "$(grep -c 'transparency\|透明' "$tmp/err")" = 1 ] || fail "the transparency note is not said once: $(cat "$tmp/err")"
  run -t 5,16 -f png -d clear/out clear
  [ -s "$tmp/err" ] && fail "transparent pictures to PNG: $(cat "$tmp/err")"

  # On a terminal, the progress line is in the user's language and the summary is given.
  LC_ALL=$locale script -qec "'$batch' -j 1 -t 5,16 -d term missing.jpg shoot/a.jpg" /dev/null >"$tmp/err" 2>&1
  holds err "$(say "1/2 files" "1/2 ファイル")" "the progress line"
  holds err "$(say " left" "残り ")" "the progress line"
  LC_ALL=$locale script -qec "'$batch' -t 5,16 -d term shoot/a.jpg" /dev/null >"$tmp/err" 2>&1
  holds err "$(say "written 1, skipped 0" "書き込み 1、スキップ 0")" "the summary on a terminal"

  # Where the tint came from.
  run --dry-run -v -t 5,16 shoot/a.jpg
  holds err "$(say "tint 5,16 from the command line" "色合い 5,16 (コマンドラインによる)")" "-v -t"
  run --dry-run -v -s sepia shoot/a.jpg
  holds err "$(say "tint 5,16 from the sample sepia" "色合い 5,16 (サンプル sepia による)")" "-v -s"
  XDG_CONFIG_HOME=$cfg run --dry-run -v shoot/a.jpg
  holds err "$(say "tint 5,16 from the stored settings in $cfg/Korvel/Tintara.reg" "色合い 5,16 ($cfg/Korvel/Tintara.reg に保存された設定による)")" "-v, stored"

  # --match: a monotone gives its tint, a photo is no monotone.
  run -v --match first.bmp
  expect_status 0 "--match on a monotone"
  [ "$(cat "$tmp/out")" = 5,16 ] || fail "--match printed '$(cat "$tmp/out")'"
  holds err "$(say "3072 of 3072 pixels fit it exactly" "画素 3072 個 (全 3072 個中) が正確に合います")" "--match on a monotone"
  run --match shoot/a.jpg
  expect_status 1 "--match on a photo"
  holds err "$(say "shoot/a.jpg is not a monotone of one tint" "shoot/a.jpg は 1 つの色合いのモノトーンではありません")" "--match on a photo"
  [ -s "$tmp/out" ] && fail "--match on a photo printed a tint"
  cd "$tmp" || exit 1
done
lang=any

# The completions offer options, samples, formats, folders and files.
mkdir -p "$tmp/c/photos" && cd "$tmp/c" && touch photos.jpg
complete_bash() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _tintara_batch; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$completions/tintara-batch.bash" tintara-batch "$@" | sort | tr '\n' ' '
}
[ "$(complete_bash --sa)" = "--sample " ] || fail "bash: --sa gives '$(complete_bash --sa)'"
[ "$(complete_bash -s se)" = "sepia " ] || fail "bash: -s se gives '$(complete_bash -s se)'"
[ "$(complete_bash -f j)" = "jpeg jpg " ] || fail "bash: -f j gives '$(complete_bash -f j)'"
[ "$(complete_bash --highlights se)" = "sepia " ] || fail "bash: --highlights se gives '$(complete_bash --highlights se)'"
[ "$(complete_bash -d pho)" = "photos " ] || fail "bash: -d pho gives '$(complete_bash -d pho)'"
[ "$(complete_bash pho)" = "photos photos.jpg " ] || fail "bash: pho gives '$(complete_bash pho)'"
complete_fish() {
  fish --no-config -c "source '$completions/tintara-batch.fish'; complete -C '$1'" | cut -f1 | sort | tr '\n' ' '
}
[ "$(complete_fish 'tintara-batch --sa')" = "--sample " ] || fail "fish: --sa gives '$(complete_fish 'tintara-batch --sa')'"
[ "$(complete_fish 'tintara-batch -s se')" = "sepia " ] || fail "fish: -s se gives '$(complete_fish 'tintara-batch -s se')'"
[ "$(complete_fish 'tintara-batch --shadows su')" = "suntan " ] || fail "fish: --shadows su gives '$(complete_fish 'tintara-batch --shadows su')'"
[ "$(complete_fish 'tintara-batch pho')" = "photos.jpg photos/ " ] || fail "fish: pho gives '$(complete_fish 'tintara-batch pho')'"
zsh -n "$completions/_tintara-batch" || fail "zsh: the completion does not parse"

# tintara --help and --version need no display.
for option in --help --version; do
  env -u DISPLAY -u WAYLAND_DISPLAY "$window" $option >"$tmp/out" 2>"$tmp/err"
  status=$?
  expect_status 0 "tintara $option"
done
env -u DISPLAY -u WAYLAND_DISPLAY "$window" --version | grep -q "^tintara (Tintara) " || fail "tintara --version"
env -u DISPLAY -u WAYLAND_DISPLAY "$window" --help | grep -q "^Usage: tintara " || fail "tintara --help"
LC_ALL=ja_JP.UTF-8 env -u DISPLAY -u WAYLAND_DISPLAY "$window" --help | grep -q "^使い方: tintara " ||
  fail "tintara --help is not in Japanese in a Japanese locale"
for locale in C.UTF-8 ja_JP.UTF-8; do
  width=$(LC_ALL=$locale "$window" --help | LC_ALL=$locale wc -L)
  [ "$width" -le 80 ] || fail "tintara --help in $locale has a line of $width columns"
done

[ "$failures" -eq 0 ] && echo "PASS: command_line.sh"
exit $((failures > 0))
