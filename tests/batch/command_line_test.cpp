// The command line of the real tintara-batch as one table: tints as people type them, samples,
// tints out of range, the stored tint, output naming and its refusals, failures among good files,
// damaged pictures with and without --strict, folders, JPEG output and --match. Each case runs in
// a folder of its own.
#include "../toolkit/jpeg_fixture.h"
#include "BmpWriter.h"
#include "JpegDecoder.h"
#include "JpegImage.h"
#include "PicturePipeline.h"
#include "Registry.h"
#include "StoredTint.h"
#include "batch_fixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace batch_test;
namespace fs = std::filesystem;

// What a case expects of one file after the run: the monotone of `input` in `tint`, or, with
// no input, no such file.
struct Expected {
    // Path of the output, relative to the case's folder.
    std::string file;
    // When set, the output must exist and equal byte for byte the bitmap that WriteBmp makes of
    // Toned(input, tint), whatever the output's extension. When empty, the output must not exist.
    std::string input;
    Tint tint;
};

// One run of tintara-batch. Table runs each case in a newly built folder, so no case sees
// another's outputs.
struct Case {
    const char* name;
    std::vector<std::string> args;
    // The expected exit status. In the table, 2 goes with options that are refused before any
    // work, and 1 goes with a run in which some file failed.
    int status;
    std::vector<Expected> files;
    // std::string::find locates an empty text at position 0, so leaving this empty checks nothing
    // on standard error.
    std::string errorText = {};             // a text standard error must hold
    // When set, Store writes it into the case's settings store before the run. When unset, no tint
    // is stored at all, because each SetUp makes a new folder and so a new config folder.
    std::optional<Tint> stored = {};        // the stored values (minus the offset) before the run
};

// What the samples are expected to give: "sepia" gives kSepia, "bw" gives kGrey, and the window's
// 日焼け色 gives kSuntan. SetUp also tones toned.bmp with kSuntan, so --match must find that tint
// again.
const Tint kSuntan{-22, 16}, kSepia{5, 16}, kGrey{0, 0};

// The accepted ends of the plane are -128 for Cb and -127..128 for Cr. A value one past an end
// exits with 2 and writes nothing.
std::vector<Case> Cases()
{
    const std::vector<std::string> good = {"good.bmp"};
    // Worked example of "as the scroll bars leave it": the stored pair {-128, -128} must tone as
    // {-128, -127}, so a stored Cr below the plane is brought up to its lowest value. The
    // empty-value cases store kSepia first, which shows that an empty -t or -s is refused rather
    // than falling back to the stored tint.
    return {
        {"negative Cb after -t", {"-t", "-22,16", "good.bmp"}, 0, {{"good-tinted.bmp", "good.bmp", kSuntan}}},
        {"negative Cb after --tint=", {"--tint=-22,16", "good.bmp"}, 0, {{"good-tinted.bmp", "good.bmp", kSuntan}}},
        {"negative Cb glued to -t", {"-t-22,16", "good.bmp"}, 0, {{"good-tinted.bmp", "good.bmp", kSuntan}}},
        {"both negative", {"-t", "-128,-127", "good.bmp"}, 0, {{"good-tinted.bmp", "good.bmp", {-128, -127}}}},
        {"edge of the plane", {"-t", "127,128", "good.bmp"}, 0, {{"good-tinted.bmp", "good.bmp", {127, 128}}}},
        {"sample by English name", {"-s", "sepia", "good.bmp"}, 0, {{"good-tinted.bmp", "good.bmp", kSepia}}},
        {"sample bw", {"-s", "bw", "good.bmp"}, 0, {{"good-tinted.bmp", "good.bmp", kGrey}}},
        {"sample in capitals", {"-s", "Sepia", "good.bmp"}, 0, {{"good-tinted.bmp", "good.bmp", kSepia}}},
        {"sample by the window's text", {"-s", "日焼け色", "photo.jpg"}, 0, {{"photo-tinted.bmp", "photo.jpg", kSuntan}}},
        {"Cb below the plane", {"-t", "-129,0", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}}, "--tint"},
        {"Cr below the plane", {"-t", "0,-128", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}}, "-127..128"},
        {"Cr above the plane", {"-t", "0,129", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}}},
        {"not a pair", {"-t", "5", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}}},
        {"unknown sample", {"-s", "teal", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}}, "suntan"},
        {"two tint options", {"-t", "0,0", "-s", "bw", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}}},
        {"no input", {"-t", "0,0"}, 2, {}},
        {"no tint and none stored", {"good.bmp"}, 2, {{"good-tinted.bmp", "", {}}}, "-t CB,CR"},
        {"the stored tint", {"good.bmp"}, 0, {{"good-tinted.bmp", "good.bmp", kSepia}}, "", kSepia},
        {"a stored tint as the scroll bars leave it", {"good.bmp"}, 0, {{"good-tinted.bmp", "good.bmp", {-128, -127}}}, "",
         Tint{-128, -128}},
        {"-o with one input", {"-t", "0,0", "-o", "x.bmp", "good.bmp"}, 0, {{"x.bmp", "good.bmp", kGrey}}},
        {"-o with two inputs", {"-t", "0,0", "-o", "x.bmp", "good.bmp", "photo.jpg"}, 2, {{"x.bmp", "", {}}}, "-o"},
        {"output equal to input", {"-t", "0,0", "-o", "good.bmp", "good.bmp"}, 2, {}, "replace an input"},
        {"output of -d equal to input", {"-t", "0,0", "-d", ".", "a.bmp"}, 2, {}, "replace an input"},
        {"two inputs, one output", {"-t", "0,0", "-d", "out", "a.bmp", "tree/a.bmp"}, 2, {{"out/a.bmp", "", {}}},
         "both be written"},
        {"a broken file among good ones", {"-t", "0,0", "good.bmp", "broken.bmp", "photo.jpg"}, 1,
         {{"good-tinted.bmp", "good.bmp", kGrey}, {"photo-tinted.bmp", "photo.jpg", kGrey}, {"broken-tinted.bmp", "", {}}},
         "broken.bmp: error reading: the file ends within its headers\n"},
        {"a file that cannot be read", {"-t", "0,0", "missing.bmp", "good.bmp"}, 1, {{"good-tinted.bmp", "good.bmp", kGrey}},
         "missing.bmp: cannot open: No such file or directory\n"},
        {"an extension the window does not read", {"-t", "0,0", "notes.txt"}, 1, {}, "no picture format read here has the extension .txt"},
        {"a folder with -r, mirrored under -d", {"-t", "0,0", "-r", "-d", "out", "tree"}, 0,
         {{"out/a.bmp", "tree/a.bmp", kGrey}, {"out/pic.bmp", "", {}},
          {"out/sub/deep.bmp", "tree/sub/deep.bmp", kGrey}, {"out/notes.bmp", "", {}}}},
        {"a folder without -r", {"-t", "0,0", "-d", "out", "tree"}, 0,
         {{"out/a.bmp", "tree/a.bmp", kGrey}, {"out/sub/deep.bmp", "", {}}}},
        {"a folder beside its pictures", {"-t", "0,0", "-r", "tree"}, 0,
         {{"tree/a-tinted.bmp", "tree/a.bmp", kGrey}, {"tree/sub/deep-tinted.bmp", "tree/sub/deep.bmp", kGrey}}},
        {"--match prints and applies the tint", {"--match", "toned.bmp", "good.bmp"}, 0,
         {{"good-tinted.bmp", "good.bmp", kSuntan}}},
        {"a bad quality", {"-t", "0,0", "-f", "jpeg", "--quality", "101", "good.bmp"}, 2, {{"good-tinted.jpg", "", {}}}},
        // Damaged pictures are written as the window shows them, each with a warning line, or
        // with --strict not at all.
        {"a cut JPEG", {"-t", "0,0", "cut.jpg"}, 0, {{"cut-tinted.bmp", "cut.jpg", kGrey}},
         "cut.jpg: warning: Premature end of JPEG file\ntintara-batch: written 1, skipped 0, failed 0, warnings 1\n"},
        {"a cut JPEG decoded in bands", {"-t", "0,0", "big-cut.jpg"}, 0, {{"big-cut-tinted.bmp", "big-cut.jpg", kGrey}},
         "big-cut.jpg: warning: Premature end of JPEG file"},
        {"a cut grey JPEG", {"-t", "0,0", "grey-cut.jpg"}, 0, {{"grey-cut-tinted.bmp", "grey-cut.jpg", kGrey}},
         "grey-cut.jpg: warning: Premature end of JPEG file"},
        {"a bitmap whose rows end early", {"-t", "0,0", "short.bmp"}, 0, {{"short-tinted.bmp", "short.bmp", kGrey}},
         "short.bmp: warning: the pixel data ends after 3 of 7 rows"},
        {"run-length data that stops at once", {"-t", "0,0", "rle-stop.bmp"}, 0,
         {{"rle-stop-tinted.bmp", "rle-stop.bmp", kGrey}}, "rle-stop.bmp: warning: the run-length data ends"},
        {"an empty bitmap", {"-t", "0,0", "empty.bmp"}, 0, {{"empty-tinted.bmp", "empty.bmp", kGrey}},
         "empty.bmp: warning: the file is empty"},
        {"warnings among good files and failures", {"-t", "0,0", "cut.jpg", "good.bmp", "broken.bmp", "empty.bmp"}, 1,
         {{"cut-tinted.bmp", "cut.jpg", kGrey}, {"good-tinted.bmp", "good.bmp", kGrey}},
         "tintara-batch: written 3, skipped 0, failed 1, warnings 2\n"},
        {"--strict: a cut JPEG", {"--strict", "-t", "0,0", "cut.jpg", "good.bmp"}, 1,
         {{"cut-tinted.bmp", "", {}}, {"good-tinted.bmp", "good.bmp", kGrey}},
         "cut.jpg: Premature end of JPEG file (not written: --strict)\ntintara-batch: written 1, skipped 0, failed 1, warnings 0\n"},
        {"--strict: a cut JPEG decoded in bands", {"--strict", "-t", "0,0", "big-cut.jpg"}, 1,
         {{"big-cut-tinted.bmp", "", {}}}, "(not written: --strict)"},
        {"--strict: a cut grey JPEG", {"--strict", "-t", "0,0", "grey-cut.jpg"}, 1, {{"grey-cut-tinted.bmp", "", {}}},
         "(not written: --strict)"},
        {"--strict: a cut JPEG to JPEG", {"--strict", "-t", "0,0", "-f", "jpeg", "cut.jpg"}, 1,
         {{"cut-tinted.jpg", "", {}}}, "(not written: --strict)"},
        {"--strict: short rows", {"--strict", "-t", "0,0", "short.bmp"}, 1, {{"short-tinted.bmp", "", {}}},
         "short.bmp: the pixel data ends after 3 of 7 rows (not written: --strict)"},
        {"--strict: run-length data", {"--strict", "-t", "0,0", "rle-stop.bmp"}, 1, {{"rle-stop-tinted.bmp", "", {}}}},
        {"--strict: an empty bitmap", {"--strict", "-t", "0,0", "empty.bmp"}, 1, {{"empty-tinted.bmp", "", {}}}},
        {"--strict: a whole picture", {"--strict", "-t", "0,0", "photo.jpg"}, 0, {{"photo-tinted.bmp", "photo.jpg", kGrey}}},
        // Split tones and neutral ends: equal ends are the one tint; a grey stays grey with
        // neutral ends; wrong combinations are refused before anything is written.
        {"equal ends by a sample's name and CB,CR", {"--shadows", "sepia", "--highlights", "5,16", "good.bmp"}, 0,
         {{"good-tinted.bmp", "good.bmp", kSepia}}},
        {"--neutral-ends takes no value from the next word", {"-t", "0,0", "--neutral-ends", "good.bmp"}, 0,
         {{"good-tinted.bmp", "good.bmp", kGrey}}},
        {"an end not given is neutral", {"--shadows", "0,0", "--neutral-ends=5", "photo.jpg"}, 0,
         {{"photo-tinted.bmp", "photo.jpg", kGrey}}},
        {"-t with --shadows", {"-t", "0,0", "--shadows", "5,16", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}},
         "--tint and --shadows cannot be given together"},
        {"-s with --highlights", {"-s", "bw", "--highlights", "5,16", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}},
         "--sample and --highlights cannot be given together"},
        {"--match with --shadows", {"--match", "toned.bmp", "--shadows", "5,16", "good.bmp"}, 2,
         {{"good-tinted.bmp", "", {}}}, "--match and --shadows"},
        {"--balance without a split tone", {"-t", "0,0", "--balance", "10", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}},
         "--balance: it moves a split tone's meeting point"},
        {"--balance beyond 100", {"--shadows", "0,0", "--balance", "101", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}},
         "from -100 to 100"},
        {"--neutral-ends=0", {"-t", "0,0", "--neutral-ends=0", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}},
         "from 1 to 127"},
        {"an end that is no tint", {"--shadows", "teal", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}},
         "'teal' is neither a tint"},
        {"an end beyond the plane", {"--highlights", "0,129", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}}, "--highlights"},
        {"a wedge in a format it is not written in", {"-s", "sepia", "--wedge", "w.jpg"}, 2, {},
         "--wedge: the extension of w.jpg names no format"},
        {"a wedge with no tint", {"--wedge", "w.png"}, 2, {}, "no tint"},
        {"an even grid", {"-s", "sepia", "--ring-around", "r.png", "--grid", "4", "photo.jpg"}, 2,
         {{"photo-tinted.bmp", "", {}}}, "--grid: '4' is even"},
        {"a grid under 3", {"-s", "sepia", "--ring-around", "r.png", "--grid", "1", "photo.jpg"}, 2, {}, "from 3 to 15"},
        {"a step of 0", {"-s", "sepia", "--ring-around", "r.png", "--step", "0", "photo.jpg"}, 2, {}, "--step: '0'"},
        {"a sheet in a format it is not written in", {"-s", "sepia", "--ring-around", "r.bmp", "photo.jpg"}, 2, {},
         "--ring-around: the extension of r.bmp names no format"},
        {"--grid without a sheet", {"-s", "sepia", "--grid", "3", "photo.jpg"}, 2, {{"photo-tinted.bmp", "", {}}},
         "give --ring-around"},
        {"a sheet of a split tone", {"--shadows", "sepia", "--ring-around", "r.png", "photo.jpg"}, 2, {},
         "not a split tone"},
        {"a sheet of two pictures", {"-s", "sepia", "--ring-around", "r.png", "photo.jpg", "good.bmp"}, 2,
         {{"photo-tinted.bmp", "", {}}, {"good-tinted.bmp", "", {}}}, "one picture"},
        // GNU habits: -- ends the options, every short option has a long form, names are typed
        // in any case, and options that take no value refuse one.
        {"-- before a name that starts with -", {"-t", "0,0", "--", "-dash.bmp"}, 0,
         {{"-dash-tinted.bmp", "-dash.bmp", kGrey}}},
        {"the long forms", {"--tint=0,0", "--recursive", "--output-folder=out", "--format=BMP", "--jobs=2", "--verbose", "tree"},
         0, {{"out/a.bmp", "tree/a.bmp", kGrey}, {"out/sub/deep.bmp", "tree/sub/deep.bmp", kGrey}}, "tree/a.bmp -> out/a.bmp"},
        {"--output", {"--tint", "0,0", "--output", "x.bmp", "good.bmp"}, 0, {{"x.bmp", "good.bmp", kGrey}}},
        {"-f in capitals with its own extension", {"-t", "0,0", "-f", "BMP", "-o", "x.bmp", "good.bmp"}, 0,
         {{"x.bmp", "good.bmp", kGrey}}},
        {"a flag given a value", {"-t", "0,0", "--strip=yes", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}},
         "--strip takes no value"},
        {"--help given a value", {"--help=x"}, 2, {}, "--help takes no value"},
        {"a mistyped --name=value", {"--sampel=sepia", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}},
         "unknown option --sampel; did you mean --sample?\n"},
        // Options that contradict each other are refused before any work.
        {"-f against the extension of -o", {"-t", "0,0", "-f", "jpg", "-o", "x.png", "good.bmp"}, 2,
         {{"x.png", "", {}}}, "-f jpg and the extension of x.png name different formats"},
        {"-d naming a file", {"-t", "0,0", "-d", "notes.txt", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}},
         "notes.txt exists and is not a folder"},
        {"a folder without pictures", {"-t", "0,0", "nothing", "good.bmp"}, 0, {{"good-tinted.bmp", "good.bmp", kGrey}},
         "tintara-batch: no picture in nothing\n"},
        // Empty values are mistakes, not options left out.
        {"-o ''", {"-t", "0,0", "-o", "", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}}, "--output: the value is empty"},
        {"-d ''", {"-t", "0,0", "-d", "", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}}, "--output-folder: the value is empty"},
        {"-t ''", {"-t", "", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}}, "--tint: the value is empty",
         kSepia},
        {"-s ''", {"-s", "", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}}, "--sample: the value is empty", kSepia},
        {"--match ''", {"--match", "", "good.bmp"}, 2, {{"good-tinted.bmp", "", {}}}, "--match: the value is empty"},
        // A folder entry that cannot be looked at is one failure; the rest is written, and a
        // dangling link is no picture, as before.
        {"a loop of links in a folder", {"-t", "0,0", "-d", "out", "links"}, 1,
         {{"out/good.bmp", "links/good.bmp", kGrey}}, "links/loop.jpg: Too many levels of symbolic links\n"},
        // Names that could break or forge a line are quoted, in every line that names them.
        {"names with control characters", {"-v", "-t", "0,0", "new\nline.bmp", "gone\r.bmp"}, 1,
         {{"new\nline-tinted.bmp", "new\nline.bmp", kGrey}},
         "'gone'$'\\r''.bmp': cannot open: No such file or directory\n"},
        {"a warning of a name with a tab", {"-t", "0,0", "tab\tcut.jpg"}, 0, {{"tab\tcut-tinted.bmp", "tab\tcut.jpg", kGrey}},
         "'tab'$'\\t''cut.jpg': warning: Premature end of JPEG file\n"},
        // A file that sends one scan again and again stops at the scan limit.
        {"too many scans", {"-t", "0,0", "scans.jpg", "good.bmp"}, 1,
         {{"scans-tinted.bmp", "", {}}, {"good-tinted.bmp", "good.bmp", kGrey}},
         "scans.jpg: JPEG: JPEG image has more than 500 scans\n"},
        {"too many scans, to JPEG", {"-t", "0,0", "-f", "jpeg", "scans.jpg"}, 1, {{"scans-tinted.jpg", "", {}}},
         "scans.jpg: JPEG: JPEG image has more than 500 scans\n"},
    };
}

// The reference result. It reads the picture at 24 bits and tones it through BuildTintTable(Cb,
// Cr), independently of tintara-batch, so that the cases can compare the program's outputs against
// it.
TBitmap Toned(const fs::path& input, Tint tint)
{
    // The picture kind comes from the file's extension alone.
    const PictureKind kind = PictureKindForExtension(FileExtension(input.string()));
    // A name whose extension maps to no kind is decoded from its bytes as a JPEG. Any other name
    // is read by path, with the kind chosen by the reader.
    const TPicture picture = kind == PictureKind::Unknown ? ReadPicture(ReadBytes(input), PictureKind::Jpeg, 24)
                                                          : ReadPicture(input.string(), 24);
    return ToneBitmap(BitmapOf(picture), BuildTintTable(tint.Cb, tint.Cr));
}

// Each test gets a new temporary folder holding every input that any case names. TearDown deletes
// the folder together with everything the runs wrote.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX inside the buffer it is given, so the pattern must
        // be a mutable string. That string's data becomes the folder's path.
        std::string pattern = (fs::temp_directory_path() / "tintara-batch-test-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        const std::string jpegs = std::string(TINTARA_JPEG_DATA) + "/";
        const std::vector<uint8_t> photo = ReadBytes(jpegs + "baseline420.jpg");
        fs::create_directories(folder_ / "tree" / "sub");
        // 13 pixels at 24 bits fill 39 bytes of a 40-byte row, so the padding is exercised. Every
        // Table case checks that this file stays unchanged.
        WriteBytes(folder_ / "good.bmp", InfoBmp(13, 7, 24, 0, {}, Rows(13, 7, 24, 1)));
        // An 8-bit bitmap that "-d ." would write over itself. tree/a.bmp has the same name, so
        // "-d out" would map both files to out/a.bmp.
        WriteBytes(folder_ / "a.bmp", InfoBmp(5, 3, 8, 0, Table(256), Rows(5, 3, 8, 2)));
        WriteBytes(folder_ / "photo.jpg", photo);
        // "BM" followed by 18 bytes. The case expects the message saying the file ends within its
        // headers.
        WriteBytes(folder_ / "broken.bmp", {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
        WriteBytes(folder_ / "notes.txt", {'h', 'i'});
        WriteBytes(folder_ / "tree" / "a.bmp", InfoBmp(5, 3, 8, 0, Table(256), Rows(5, 3, 8, 3)));
        // A real JPEG with an extension that names no picture format. A -r run must skip it, so
        // out/pic.bmp must never appear.
        WriteBytes(folder_ / "tree" / "pic.data", photo);
        WriteBytes(folder_ / "tree" / "notes.txt", {'h', 'i'});
        // Reached only by a recursive walk. Without -r, out/sub/deep.bmp must not exist.
        WriteBytes(folder_ / "tree" / "sub" / "deep.bmp", InfoBmp(4, 4, 4, 0, Table(16), Rows(4, 4, 4, 4)));
        // Toned with kSuntan and saved as a bitmap, so that --match has a known tint to recover.
        WriteBytes(folder_ / "toned.bmp", WriteBmp(Toned(folder_ / "photo.jpg", kSuntan)));
        WriteBytes(folder_ / "cut.jpg", ReadBytes(jpegs + "truncated.jpg"));
        std::vector<uint8_t> bigCut = NoisyJpeg(640, 482), greyCut = ReadBytes(jpegs + "grey.jpg");
        // The 640x482 picture is large enough to be decoded in bands. Cutting it to 3/5 of its
        // bytes makes the data end partway through, and cutting the grey file in half does the
        // same for a single-component JPEG.
        bigCut.resize(bigCut.size() * 3 / 5);
        greyCut.resize(greyCut.size() / 2);
        WriteBytes(folder_ / "big-cut.jpg", bigCut);
        WriteBytes(folder_ / "grey-cut.jpg", greyCut);
        std::vector<uint8_t> rows = Rows(13, 7, 24, 1);
        // Rows are 40 bytes each, so seven rows take 280 bytes. Keeping 280*3/7+5 = 125 bytes
        // leaves three whole rows and 5 bytes of the fourth, which matches the expected "ends
        // after 3 of 7 rows".
        rows.resize(rows.size() * 3 / 7 + 5);
        WriteBytes(folder_ / "short.bmp", InfoBmp(13, 7, 24, 0, {}, rows));
        // Run-length compression (type 1) with no pixel data at all, so the run-length data ends
        // immediately.
        WriteBytes(folder_ / "rle-stop.bmp", InfoBmp(5, 3, 8, 1, Table(16), {}, 16));
        // A zero-byte file. The program still writes it, with a warning, unless --strict is given.
        WriteBytes(folder_ / "empty.bmp", {});
        // A progressive JPEG holding one scan more than JpegMostScans allows. It must fail on its
        // own without stopping the files after it.
        WriteBytes(folder_ / "scans.jpg", WithScans(ReadBytes(jpegs + "progressive.jpg"), JpegMostScans + 1));
        fs::create_directories(folder_ / "links");
        WriteBytes(folder_ / "links" / "good.bmp", InfoBmp(13, 7, 24, 0, {}, Rows(13, 7, 24, 1)));
        // A relative link that points to itself, so opening it fails with "Too many levels of
        // symbolic links". That single entry must count as one failure while the rest of the
        // folder is still converted.
        fs::create_symlink("loop.jpg", folder_ / "links" / "loop.jpg");
        // A link to a file that does not exist. It must be passed over as no picture, not counted
        // as a failure.
        fs::create_symlink("nowhere.jpg", folder_ / "links" / "dangling.jpg");
        // Names containing a newline and a tab. Messages must quote these names rather than print
        // the raw characters.
        WriteBytes(folder_ / "new\nline.bmp", InfoBmp(13, 7, 24, 0, {}, Rows(13, 7, 24, 1)));
        WriteBytes(folder_ / "tab\tcut.jpg", ReadBytes(jpegs + "truncated.jpg"));
        // Can be named only after --, because otherwise it reads as an option.
        WriteBytes(folder_ / "-dash.bmp", InfoBmp(13, 7, 24, 0, {}, Rows(13, 7, 24, 5)));
        // A folder with no picture in it, which must produce a notice but not a failure.
        fs::create_directories(folder_ / "nothing");
        WriteBytes(folder_ / "nothing" / "notes.txt", {'h', 'i'});
    }
    void TearDown() override { fs::remove_all(folder_); }

    // RunBatch points XDG_CONFIG_HOME at folder_/config for the child process. Setting it here as
    // well makes TRegistry in this process write where tintara-batch will read. Store sets it
    // again on each call, because every SetUp makes a new folder.
    void Store(Tint tint)
    {
        setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(kSettingsKey, true));
        // Values are written with kStoredTintOffset added, in the same form in which the
        // stored-tint reader expects them.
        registry.WriteInteger(kStoredCbName, tint.Cb + kStoredTintOffset);
        registry.WriteInteger(kStoredCrName, tint.Cr + kStoredTintOffset);
    }

    fs::path folder_;
};

// Runs every entry of Cases() in turn. SCOPED_TRACE names the case in any failure.
TEST_F(CommandLineTest, Table)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The fixture's own SetUp has already run. Tearing down and setting up again before each
        // case gives every case untouched inputs and no earlier outputs.
        TearDown();
        SetUp();
        if (c.stored)
            Store(*c.stored);
        // Captured so that no case, including those naming good.bmp as their output, can leave it
        // altered.
        const std::vector<uint8_t> goodBefore = ReadBytes(folder_ / "good.bmp");
        const Outcome outcome = RunBatch(folder_, c.args);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE(outcome.err.find(c.errorText), std::string::npos) << outcome.err;
        for (const Expected& e : c.files) {
            SCOPED_TRACE(e.file);
            // For each expected file: it exists exactly when an input is given for it.
            EXPECT_EQ(fs::exists(folder_ / e.file), !e.input.empty());
            if (!e.input.empty()) {
                EXPECT_TRUE(ReadBytes(folder_ / e.file) == WriteBmp(Toned(folder_ / e.input, e.tint)));
            }
        }
        // Also covers cases that refused, failed or wrote elsewhere.
        EXPECT_TRUE(ReadBytes(folder_ / "good.bmp") == goodBefore);
        // Nothing half-written is ever left behind.
        for (const auto& entry : fs::recursive_directory_iterator(folder_))
            EXPECT_EQ(entry.path().filename().string().rfind(".tintara-", 0), std::string::npos) << entry.path();
    }
}

// With --match and no picture to convert, the program prints the tint it found as CB,CR on
// standard output. It recovers exactly the kSuntan that toned.bmp was made with.
TEST_F(CommandLineTest, MatchPrintsTheTintItFound)
{
    const Outcome outcome = RunBatch(folder_, {"--match", "toned.bmp"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "-22,16\n");
    EXPECT_EQ(outcome.err, "");  // no closing line: no picture was to be converted
}

// The output must match byte for byte the reference tone encoded with EncodeJpeg at quality 75, so
// the program must encode the same pixels at the quality it was asked for.
TEST_F(CommandLineTest, JpegOutputIsTheToneEncodedAtTheQualityAsked)
{
    const Outcome outcome = RunBatch(folder_, {"-t", "5,16", "-f", "jpeg", "--quality", "75", "photo.jpg"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(ReadBytes(folder_ / "photo-tinted.jpg") == EncodeJpeg(Toned(folder_ / "photo.jpg", kSepia), 75));
}

// 5 formats times 3 tints times 2 balances gives 30 pairs, each checked over two runs. Shadows and
// highlights set to the same tint must produce exactly the file that -t produces, whatever the
// balance.
TEST_F(CommandLineTest, EqualEndsGiveTheBytesOfOneTintInEveryFormat)
{
    for (const std::string extension : {"bmp", "jpg", "png", "tif", "webp"})
        for (const Tint tint : {kSuntan, Tint{-128, -127}, Tint{127, 128}})
            for (const std::string balance : {"0", "-63"}) {
                const std::string text = std::to_string(tint.Cb) + "," + std::to_string(tint.Cr);
                SCOPED_TRACE(extension + " " + text + " balance " + balance);
                // one.* and two.* are written again on every pass, so each comparison sees only
                // the current pair.
                ASSERT_EQ(RunBatch(folder_, {"-t", text, "-o", "one." + extension, "photo.jpg"}).status, 0);
                const Outcome split = RunBatch(
                    folder_, {"--shadows", text, "--highlights", text, "--balance", balance, "-o", "two." + extension, "photo.jpg"});
                ASSERT_EQ(split.status, 0) << split.err;
                EXPECT_TRUE(ReadBytes(folder_ / ("one." + extension)) == ReadBytes(folder_ / ("two." + extension)));
            }
}

// The pixels of a 24-bit bitmap of one row, blue, green, red each.
std::vector<uint8_t> OneRowPixels(const std::vector<uint8_t>& file, int width)
{
    // Assumes the pixel data ends the file and holds one padded row. For width 3 the row is 9
    // bytes padded to 12, so the pixels begin 12 bytes before the end.
    const size_t offset = file.size() - (3 * width + 3) / 4 * 4;
    return {file.begin() + offset, file.begin() + offset + 3 * width};
}

TEST_F(CommandLineTest, NeutralEndsKeepBlackAndWhiteForTintsAcrossThePlane)
{
    // One row of black, white and a mid colour (stored blue, green, red), followed by 3 padding
    // bytes to make 12.
    WriteBytes(folder_ / "ends.bmp", InfoBmp(3, 1, 24, 0, {}, {0, 0, 0, 255, 255, 255, 60, 90, 200, 0, 0, 0}));
    // The four corners of the plane, a sample, a split tone with a balance, and a highlights-only
    // tone.
    const std::vector<std::vector<std::string>> tones = {
        {"-t", "-128,-127"}, {"-t", "127,128"}, {"-t", "-128,128"}, {"-t", "127,-127"}, {"-s", "suntan"},
        {"--shadows", "-128,128", "--highlights", "127,-127", "--balance", "40"}, {"--highlights", "sepia"}};
    for (const std::vector<std::string>& tone : tones) {
        std::vector<std::string> args = tone;
        // --neutral-ends comes with no value here, so the next word must not be taken as its
        // value.
        args.insert(args.end(), {"--neutral-ends", "-o", "out.bmp", "ends.bmp"});
        SCOPED_TRACE(testing::PrintToString(tone));
        ASSERT_EQ(RunBatch(folder_, args).status, 0);
        const std::vector<uint8_t> pixels = OneRowPixels(ReadBytes(folder_ / "out.bmp"), 3);
        // White (255, 255, 255) has luminance 254: its grey is 254.
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 6), (std::vector<uint8_t>{0, 0, 0, 254, 254, 254}));
        // A mid-tone keeps a tint: its channels differ.
        EXPECT_FALSE(pixels[6] == pixels[7] && pixels[7] == pixels[8]);
    }
}

TEST_F(CommandLineTest, WedgeNeedsNoPictureAndGoesBesideConversions)
{
    // --wedge alone needs no input picture. A .pdf output must start with the PDF signature, and
    // min() guards against a file shorter than 5 bytes.
    const Outcome alone = RunBatch(folder_, {"--shadows", "suntan", "--wedge", "w.pdf"});
    EXPECT_EQ(alone.status, 0) << alone.err;
    const std::vector<uint8_t> pdf = ReadBytes(folder_ / "w.pdf");
    EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + std::min<size_t>(pdf.size(), 5)), "%PDF-");
    // Alongside a conversion, the wedge is written in addition to the toned picture, and the toned
    // picture still equals the reference.
    const Outcome beside = RunBatch(folder_, {"-s", "sepia", "--wedge", "w.png", "good.bmp"});
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_TRUE(fs::exists(folder_ / "w.png"));
    EXPECT_TRUE(ReadBytes(folder_ / "good-tinted.bmp") == WriteBmp(Toned(folder_ / "good.bmp", kSepia)));
}

TEST_F(CommandLineTest, SheetIsWrittenInsteadOfTheTonedPictureOrBesideItWithAnOutput)
{
    // With one picture and no output named, the sheet replaces the toned picture.
    const Outcome instead = RunBatch(folder_, {"-s", "sepia", "--ring-around", "r.jpg", "photo.jpg"});
    EXPECT_EQ(instead.status, 0) << instead.err;
    EXPECT_TRUE(fs::exists(folder_ / "r.jpg"));
    EXPECT_FALSE(fs::exists(folder_ / "photo-tinted.bmp"));
    // With -d, both the sheet and the toned picture under out/ are written.
    const Outcome beside = RunBatch(folder_, {"-s", "sepia", "--ring-around", "r.tif", "-d", "out", "photo.jpg"});
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_TRUE(fs::exists(folder_ / "r.tif"));
    EXPECT_TRUE(ReadBytes(folder_ / "out" / "photo.bmp") == WriteBmp(Toned(folder_ / "photo.jpg", kSepia)));
    // When the only picture fails, the run exits with 1 and leaves no sheet behind.
    const Outcome broken = RunBatch(folder_, {"-s", "sepia", "--ring-around", "r.pdf", "broken.bmp"});
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("broken.bmp"), std::string::npos) << broken.err;
    EXPECT_FALSE(fs::exists(folder_ / "r.pdf"));
}

TEST_F(CommandLineTest, QuietRunsSayNothingOfWholePictures)
{
    // -q keeps standard error empty when every picture is written whole.
    const Outcome outcome = RunBatch(folder_, {"-q", "-t", "0,0", "good.bmp", "photo.jpg"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
}

// Without a terminal and without -v, a run that wrote everything says nothing; whatever else
// happened is told and closed with the summary.
TEST_F(CommandLineTest, OnlyRunsWithSomethingToSayCloseWithASummary)
{
    // Whether the closing "written …" line is expected on standard error.
    const struct {
        std::vector<std::string> args;
        bool summary;
    } cases[] = {
        {{"-t", "0,0", "good.bmp", "photo.jpg"}, false},
        {{"-t", "0,0", "-o", "-", "good.bmp"}, false},
        {{"-v", "-t", "0,0", "good.bmp"}, true},
        {{"-t", "0,0", "good.bmp", "missing.bmp"}, true},
        {{"-t", "0,0", "cut.jpg"}, true},
        {{"-t", "0,0", "nothing"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " ... " + c.args.back());
        const Outcome outcome = RunBatch(folder_, c.args);
        // The summary must be present exactly when the case expects it.
        EXPECT_EQ(outcome.err.find("tintara-batch: written ") != std::string::npos, c.summary) << outcome.err;
        if (!c.summary) {
            // Without a summary, not even a single warning line may appear.
            EXPECT_EQ(outcome.err, "");
        }
    }
}

TEST_F(CommandLineTest, HelpAndVersionGoToStandardOutput)
{
    // Help is written to standard output and mentions --tint.
    const Outcome help = RunBatch(folder_, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--tint"), std::string::npos);
    const Outcome version = RunBatch(folder_, {"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind at position 0 tests that the version line starts with the program's name followed by a
    // space.
    EXPECT_EQ(version.out.rfind("tintara-batch ", 0), 0u);
}

}  // namespace
