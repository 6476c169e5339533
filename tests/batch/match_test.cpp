// --match on the real command: the tint of its own outputs in every format it writes, lossless
// and lossy, found again; a simulated print measured within a step; a part of a picture
// measured with --match-region; a split tone told and applied as its shadows and highlights,
// and refused where one tint is needed; pictures that are no monotone, and regions that are
// wrong, refused.
#include "ColourRule.h"
#include "PicturePipeline.h"
#include "Tints.h"
#include "batch_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using namespace batch_test;
namespace fs = std::filesystem;

// The tint printed on standard output, when the run printed one.
std::optional<Tint> Printed(const Outcome& outcome)
{
    Tint tint;
    if (outcome.status != 0 || std::sscanf(outcome.out.c_str(), "%d,%d", &tint.Cb, &tint.Cr) != 2)
        return std::nullopt;
    return tint;
}

class MatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tintara-match-test-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        WriteBytes(folder_ / "photo.jpg", ReadBytes(std::string(TINTARA_JPEG_DATA) + "/baseline420.jpg"));
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The photo toned by the command into `name` with the further arguments.
    void Tone(Tint tint, const std::string& name, std::vector<std::string> args)
    {
        args.insert(args.end(), {"-q", "-t", TintText(tint), "-o", name, "photo.jpg"});
        ASSERT_EQ(RunBatch(folder_, args).status, 0) << name;
    }

    fs::path folder_;
};

TEST_F(MatchTest, TheCommandsOwnOutputsGiveTheirTintBack)
{
    struct Output {
        const char* name;
        std::vector<std::string> args;
        int steps;  // how far the tint found may lie from the tint, on each axis
        const char* renamed = nullptr;  // the name it is matched under, when another
    };
    // A PNG named .jpg is read by its content, as inputs are. Lossy WebP holds chroma in steps
    // of 255/224 of the plane's, quantised again, and may decode nearer a neighbouring tint.
    const Output outputs[] = {{"o.bmp", {}, 0},
                              {"o.png", {}, 0},
                              {"o.tif", {}, 0},
                              {"o.webp", {}, 0},
                              {"png.png", {}, 0, "png-named.jpg"},
                              {"q90.jpg", {"--quality", "90"}, 0},
                              {"q75.jpg", {"--quality", "75"}, 0},
                              {"lossy.webp", {"--quality", "75"}, 1},
                              {"kept.jpg", {"--keep-luminance"}, 0}};
    const Tint tints[] = {{5, 16}, {-22, 16}, {0, 0}, {1, 0}, {0, 1}, {30, 30}, {-40, -20}, {12, -7}, {-60, 40}};
    for (const Output& output : outputs)
        for (Tint tint : tints) {
            SCOPED_TRACE(std::string(output.name) + " " + TintText(tint));
            Tone(tint, output.name, output.args);
            const std::string matched = output.renamed ? output.renamed : output.name;
            fs::rename(folder_ / output.name, folder_ / matched);
            const Outcome outcome = RunBatch(folder_, {"--match", matched});
            const std::optional<Tint> found = Printed(outcome);
            ASSERT_TRUE(found) << outcome.err;
            EXPECT_LE(std::abs(found->Cb - tint.Cb), output.steps);
            EXPECT_LE(std::abs(found->Cr - tint.Cr), output.steps);
        }
}

// A print of a toned photo on paper whose white is a little warm (blue 2% less, green 1%): the
// tones multiplied by the paper's white, grain of a few levels, a border of bare paper around
// it, scanned to a JPEG file at quality 75.
std::vector<uint8_t> SimulatedPrint(const TBitmap& photo, Tint tint)
{
    constexpr int kBorder = 16;
    const int paper[3] = {250, 252, 253};  // blue, green, red
    const TBitmap toned = ToneBitmap(photo, BuildTintTable(tint.Cb, tint.Cr));
    TBitmap print(photo.Width() + 2 * kBorder, photo.Height() + 2 * kBorder, 24);
    const std::vector<uint8_t> grain = Noise(size_t(print.Width()) * print.Height() * 3, 31);
    for (int y = 0; y < print.Height(); ++y)
        for (int x = 0; x < 3 * print.Width(); ++x) {
            const bool inside = y >= kBorder && y < kBorder + photo.Height() && x >= 3 * kBorder &&
                                x < 3 * (kBorder + photo.Width());
            const int ink = inside ? toned.ScanLine(y - kBorder)[x - 3 * kBorder] : 255;
            const int noise = int(grain[size_t(y) * print.Width() * 3 + size_t(x)] % 9) - 4;
            print.ScanLine(y)[x] = uint8_t(std::clamp(ink * paper[x % 3] / 255 + noise, 0, 255));
        }
    return EncodeJpeg(print, 75);
}

TEST_F(MatchTest, APrintIsMeasuredWithinOneStep)
{
    const TBitmap photo = BitmapOf(ReadPicture((folder_ / "photo.jpg").string(), 24));
    for (Tint tint : {Tint{5, 16}, Tint{-22, 16}, Tint{0, 0}, Tint{20, -10}}) {
        SCOPED_TRACE(TintText(tint));
        WriteBytes(folder_ / "print.jpg", SimulatedPrint(photo, tint));
        const Outcome outcome = RunBatch(folder_, {"-v", "--match", "print.jpg"});
        const std::optional<Tint> found = Printed(outcome);
        ASSERT_TRUE(found) << outcome.err;
        EXPECT_LE(std::abs(found->Cb - tint.Cb), 1);
        EXPECT_LE(std::abs(found->Cr - tint.Cr), 1);
        EXPECT_NE(outcome.err.find("measured: the median chroma"), std::string::npos) << outcome.err;
    }
}

TEST_F(MatchTest, ARegionMeasuresAPartAndIsCheckedAgainstThePicture)
{
    // A sepia print on a colour photo's border: 64 x 48 with the middle 32 x 24 toned.
    const TBitmap photo = BitmapOf(ReadPicture((folder_ / "photo.jpg").string(), 24));
    TBitmap framed = photo;
    const TBitmap toned = ToneBitmap(photo, BuildTintTable(5, 16));
    for (int y = 12; y < 36; ++y)
        std::copy_n(toned.ScanLine(y) + 16 * 3, 32 * 3, framed.ScanLine(y) + 16 * 3);
    WriteBytes(folder_ / "framed.jpg", EncodeJpeg(framed, 90));
    struct Row {
        std::vector<std::string> args;
        int status;
        std::optional<Tint> tint;
        std::string errorText;
    };
    const Row rows[] = {
        {{"--match", "framed.jpg"}, 1, {}, "a monotone's spreads 6.00 at most"},
        {{"--match", "framed.jpg", "--match-region", "18,14,28,20"}, 0, Tint{5, 16}, "measured"},
        {{"--match", "framed.jpg", "--match-region", "40,30,25,10"}, 1, {}, "the region 40,30,25,10 does not lie inside"},
        {{"--match", "framed.jpg", "--match-region", "1,2,3"}, 2, {}, "--match-region"},
        {{"--match", "framed.jpg", "--match-region", "1,2,0,3"}, 2, {}, "--match-region"},
        {{"--match", "framed.jpg", "--match-region", "-1,2,3,4"}, 2, {}, "--match-region"},
        {{"-t", "0,0", "--match-region", "1,2,3,4", "photo.jpg"}, 2, {}, "--match"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.back());
        const Outcome outcome = RunBatch(folder_, row.args);
        EXPECT_EQ(outcome.status, row.status) << outcome.err;
        EXPECT_EQ(Printed(outcome), row.tint);
        EXPECT_NE(outcome.err.find(row.errorText), std::string::npos) << outcome.err;
    }
}

// Each pixel the colour rule at its luminance with a chroma that moves from the shadows' to the
// highlights' across the luminance range.
TBitmap SplitToned(const TBitmap& photo, Tint shadows, Tint highlights)
{
    TBitmap toned(photo.Width(), photo.Height(), 24);
    for (int y = 0; y < photo.Height(); ++y)
        for (int x = 0; x < photo.Width(); ++x) {
            const uint8_t* p = photo.ScanLine(y) + 3 * x;
            const int l = Luminance(p[2], p[1], p[0]);
            const uint32_t c = YCbCrToColor(l, shadows.Cb + (highlights.Cb - shadows.Cb) * l / 254,
                                            shadows.Cr + (highlights.Cr - shadows.Cr) * l / 254);
            uint8_t* q = toned.ScanLine(y) + 3 * x;
            q[0] = uint8_t(c >> 16), q[1] = uint8_t(c >> 8), q[2] = uint8_t(c);
        }
    return toned;
}

// The split tone printed on standard output as the options that give it, when the run printed one.
std::optional<std::pair<Tint, Tint>> PrintedSplit(const Outcome& outcome)
{
    Tint shadows, highlights;
    if (std::sscanf(outcome.out.c_str(), "--shadows %d,%d --highlights %d,%d", &shadows.Cb, &shadows.Cr, &highlights.Cb,
                    &highlights.Cr) != 4)
        return std::nullopt;
    return std::pair(shadows, highlights);
}

void ExpectNear(Tint found, Tint given, int steps)
{
    EXPECT_LE(std::abs(found.Cb - given.Cb), steps) << TintText(found) << " for " << TintText(given);
    EXPECT_LE(std::abs(found.Cr - given.Cr), steps) << TintText(found) << " for " << TintText(given);
}

TEST_F(MatchTest, ASplitToneIsToldAsShadowsAndHighlights)
{
    const TBitmap photo = BitmapOf(ReadPicture((folder_ / "photo.jpg").string(), 24));
    struct Row {
        Tint shadows, highlights;
        bool split;
    };
    // A drift of a step or two across the range, as a scan's paper cast gives, stays a monotone.
    const Row rows[] = {{{-25, 0}, {20, 30}, true}, {{10, -20}, {-10, 20}, true}, {{4, 15}, {6, 17}, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(TintText(row.shadows) + " " + TintText(row.highlights));
        WriteBytes(folder_ / "split.jpg", EncodeJpeg(SplitToned(photo, row.shadows, row.highlights), 90));
        const Outcome outcome = RunBatch(folder_, {"--match", "split.jpg"});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        const std::optional<std::pair<Tint, Tint>> split = PrintedSplit(outcome);
        ASSERT_EQ(split.has_value(), row.split) << outcome.out;
        if (!row.split) {
            EXPECT_TRUE(Printed(outcome)) << outcome.out;
            continue;
        }
        EXPECT_NE(outcome.err.find("at balance 0"), std::string::npos) << outcome.err;
        ExpectNear(split->first, row.shadows, 3);
        ExpectNear(split->second, row.highlights, 3);
    }
}

// The command's own split tones at balance 0 give their ends back within a step, and the match
// applied to the photo gives the reference again, each channel within a few levels.
TEST_F(MatchTest, TheCommandsSplitTonesAreMatchedAndApplied)
{
    const std::pair<Tint, Tint> splits[] = {{{-25, 0}, {20, 30}}, {{5, 16}, {-22, 16}}, {{40, 40}, {-40, -40}},
                                            {{-60, 40}, {20, -10}}, {{5, 16}, {0, 0}}};
    for (const auto& [shadows, highlights] : splits)
        for (const char* name : {"s.bmp", "s.png", "s.tif", "s.webp"}) {
            SCOPED_TRACE(std::string(name) + " " + TintText(shadows) + " " + TintText(highlights));
            ASSERT_EQ(RunBatch(folder_, {"-q", "--shadows", TintText(shadows), "--highlights", TintText(highlights), "-o",
                                         name, "photo.jpg"})
                          .status,
                      0);
            const Outcome outcome = RunBatch(folder_, {"--match", name, "-o", "again.bmp", "photo.jpg"});
            ASSERT_EQ(outcome.status, 0) << outcome.err;
            const std::optional<std::pair<Tint, Tint>> split = PrintedSplit(outcome);
            ASSERT_TRUE(split) << outcome.out << outcome.err;
            ExpectNear(split->first, shadows, 1);
            ExpectNear(split->second, highlights, 1);
            if (std::string(name) != "s.bmp")
                continue;
            const TBitmap reference = BitmapOf(ReadPicture((folder_ / name).string(), 24));
            const TBitmap again = BitmapOf(ReadPicture((folder_ / "again.bmp").string(), 24));
            int most = 0;
            for (int y = 0; y < reference.Height(); ++y)
                for (int x = 0; x < 3 * reference.Width(); ++x)
                    most = std::max(most, std::abs(reference.ScanLine(y)[x] - again.ScanLine(y)[x]));
            EXPECT_LE(most, 3);
        }
}

// What needs one tint refuses a split tone found by --match, and writes nothing.
TEST_F(MatchTest, ASplitToneFoundIsRefusedWhereOneTintIsNeeded)
{
    ASSERT_EQ(RunBatch(folder_, {"-q", "--shadows", "-25,0", "--highlights", "20,30", "-o", "split.png", "photo.jpg"}).status, 0);
    struct Row {
        std::vector<std::string> args;
        std::string errorText;
        const char* output;
    };
    const Row rows[] = {
        {{"--keep-luminance", "--match", "split.png", "-o", "kept.jpg", "photo.jpg"},
         "--keep-luminance needs one tint, and --match split.png found a split tone; nothing was written", "kept.jpg"},
        {{"--ring-around", "sheet.png", "--match", "split.png", "photo.jpg"},
         "--ring-around needs one tint, and --match split.png found a split tone; nothing was written", "sheet.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.front());
        const Outcome outcome = RunBatch(folder_, row.args);
        EXPECT_EQ(outcome.status, 2) << outcome.err;
        EXPECT_NE(outcome.err.find(row.errorText), std::string::npos) << outcome.err;
        EXPECT_FALSE(fs::exists(folder_ / row.output));
    }
}

TEST_F(MatchTest, TintsThatClampAtNearlyEveryLuminanceCannotBeTold)
{
    Tone({100, -100}, "strong.jpg", {"--quality", "90"});
    const Outcome outcome = RunBatch(folder_, {"--match", "strong.jpg"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("the tint cannot be told"), std::string::npos) << outcome.err;
}

}  // namespace
