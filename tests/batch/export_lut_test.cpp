// --export-lut on the real command: a .cube file parsed back holds the colour rule at every
// grid point; a Hald CLUT applied by ImageMagick gives the command's own output pixel for pixel,
// as PNG and as TIFF; the refusals of the command line.
#include "ColourRule.h"
#include "batch_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using namespace batch_test;
namespace fs = std::filesystem;

// Each test gets a fresh folder made by mkdtemp and removes it with everything in it afterwards,
// so one run's files never reach another test.
class ExportLutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tintara-lut-test-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is held in a
        // mutable string and passed by data().
        folder_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

// The 8-bit grid value of point i of `size`, as a .cube file's reader puts it on 0..255.
int Level(int i, int size) { return int(std::lround(255.0 * i / (size - 1))); }

TEST_F(ExportLutTest, ACubeFileHoldsTheRuleAtEveryGridPoint)
{
    struct Row {
        const char* tint;
        std::vector<std::string> sizeArgs;
        int size;
    };
    // With no --lut-size the file is expected to hold 33 points per side. The sizes 2 and 64 sit
    // inside the range the refusal test below marks out with 1 and 257.
    const Row rows[] = {{"5,16", {}, 33}, {"-22,16", {"--lut-size", "2"}, 2}, {"127,-127", {"--lut-size", "17"}, 17},
                        {"0,0", {"--lut-size", "64"}, 64}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tint);
        std::vector<std::string> args = {"-t", row.tint, "--export-lut", "look.cube"};
        args.insert(args.end(), row.sizeArgs.begin(), row.sizeArgs.end());
        const Outcome outcome = RunBatch(folder_, args);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const std::vector<uint8_t> bytes = ReadBytes(folder_ / "look.cube");
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        std::string line;
        std::getline(in, line);
        // The title repeats the tint text exactly as it was given on the command line.
        EXPECT_EQ(line, std::string("TITLE \"Tintara ") + row.tint + "\"");
        std::getline(in, line);
        EXPECT_EQ(line, "LUT_3D_SIZE " + std::to_string(row.size));
        std::getline(in, line);
        EXPECT_EQ(line, "DOMAIN_MIN 0.0 0.0 0.0");
        std::getline(in, line);
        EXPECT_EQ(line, "DOMAIN_MAX 1.0 1.0 1.0");
        int cb = 0, cr = 0;
        // The tint text is read back into numbers so that the same table the command used can be
        // built here.
        std::sscanf(row.tint, "%d,%d", &cb, &cr);
        const TintTable table = BuildTintTable(cb, cr);
        int points = 0;
        // Triples are read until the stream fails, and points counts each grid point read.
        for (double r, g, b; in >> r >> g >> b; ++points) {
            // Red varies fastest, then green, then blue; six decimals keep each within 2e-4 of x/255.
            const int n = row.size, i = points % n, j = points / n % n, k = points / (n * n);
            // The table is indexed by the luminance of the grid colour. Its entry holds red in the
            // low byte, then green, then blue.
            const uint32_t c = table[size_t(Luminance(uint8_t(Level(i, n)), uint8_t(Level(j, n)), uint8_t(Level(k, n))))];
            ASSERT_NEAR(r * 255, c & 0xFF, 2e-4) << points;
            ASSERT_NEAR(g * 255, c >> 8 & 0xFF, 2e-4) << points;
            ASSERT_NEAR(b * 255, c >> 16 & 0xFF, 2e-4) << points;
        }
        // End of file shows the loop stopped because the data ran out, not on text that would not
        // parse.
        EXPECT_TRUE(in.eof());
        EXPECT_EQ(points, row.size * row.size * row.size);
    }
}

TEST_F(ExportLutTest, AHaldClutAppliedByImageMagickGivesTheCommandsOutput)
{
    // Every 8-bit value in each channel, in noise that mixes them: 256 x 256 pixels.
    const std::vector<uint8_t> noise = Noise(256 * 256 * 3, 77);
    std::string ppm = "P6\n256 256\n255\n";
    for (size_t i = 0; i < noise.size(); ++i)
        ppm += char(i % 3 == 0 ? uint8_t(i / 3 % 256) : noise[i]);
    WriteBytes(folder_ / "in.ppm", std::vector<uint8_t>(ppm.begin(), ppm.end()));
    // ImageMagick converts the PPM to PNG, the input the command reads here.
    ASSERT_EQ(std::system(("cd '" + folder_.string() + "' && convert in.ppm in.png").c_str()), 0);
    for (const char* tint : {"5,16", "-22,16", "-128,128"})
        for (const char* hald : {"hald.png", "hald.tif"}) {
            SCOPED_TRACE(std::string(tint) + " " + hald);
            ASSERT_EQ(RunBatch(folder_, {"-t", tint, "--export-lut", hald}).status, 0);
            // The command's own toned output for the same tint is the reference the Hald CLUT must
            // reproduce.
            ASSERT_EQ(RunBatch(folder_, {"-q", "-t", tint, "-o", "own.png", "in.png"}).status, 0);
            const std::string command = "cd '" + folder_.string() + "' && convert in.png " + hald +
                                        " -hald-clut -depth 8 rgb:via.rgb && convert own.png -depth 8 rgb:own.rgb";
            ASSERT_EQ(std::system(command.c_str()), 0);
            const std::vector<uint8_t> via = ReadBytes(folder_ / "via.rgb"), own = ReadBytes(folder_ / "own.rgb");
            // 256 x 256 pixels of 3 bytes each make 196608 bytes.
            EXPECT_EQ(via.size(), size_t(256 * 256 * 3));
            EXPECT_TRUE(via == own);
        }
}

TEST_F(ExportLutTest, TheCommandLineRefusesWhatCannotBeWritten)
{
    struct Row {
        std::vector<std::string> args;
        std::string errorText;
    };
    const Row rows[] = {
        {{"-t", "0,0", "--export-lut", "look.txt"}, "names no lookup table written here"},
        {{"-t", "0,0", "--export-lut", "look.png", "--lut-size", "17"}, "--lut-size"},
        {{"-t", "0,0", "--export-lut", "look.cube", "--lut-size", "1"}, "--lut-size"},
        {{"-t", "0,0", "--export-lut", "look.cube", "--lut-size", "257"}, "--lut-size"},
        {{"-t", "0,0", "--lut-size", "9"}, "--export-lut"},
    };
    for (const Row& row : rows) {
        // The fourth argument is the --export-lut name, or 9 for the row that lacks --export-lut.
        SCOPED_TRACE(row.args[3]);
        const Outcome outcome = RunBatch(folder_, row.args);
        // Status 2 marks a refusal of the command line, made before any file is written.
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find(row.errorText), std::string::npos) << outcome.err;
    }
    // None of the refused runs may leave a file behind in the folder.
    EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
