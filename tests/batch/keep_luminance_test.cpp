// --keep-luminance on the real command: a JPEG toned through its coefficients, written where the
// output goes, and the combinations it cannot honour refused before any work.
#include "JpegTintedCopy.h"
#include "batch_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace batch_test;
namespace fs = std::filesystem;

TEST(KeepLuminance, TonesJpegFilesAndRefusesWhatItCannotHonour)
{
    std::string pattern = (fs::temp_directory_path() / "tintara-keep-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the mutable pattern and returns the folder it made.
    const fs::path folder = mkdtemp(pattern.data());
    const std::vector<uint8_t> photo = ReadBytes(std::string(TINTARA_JPEG_DATA) + "/progressive.jpg");
    WriteBytes(folder / "photo.jpg", photo);
    WriteBytes(folder / "cut.jpg", ReadBytes(std::string(TINTARA_JPEG_DATA) + "/truncated.jpg"));
    // This BMP is a valid picture but not a JPEG, so --keep-luminance must fail on it.
    WriteBytes(folder / "good.bmp", ReadBytes(std::string(TINTARA_JPEG_DATA) + "/baseline420.bgr24.bmp"));
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string errorText;
    };
    // Status 0 means written, 2 means refused on the command line, and 1 means an input failed.
    // The last row expects the truncated JPEG to be written with a warning.
    const Row rows[] = {
        {{"--keep-luminance", "-t", "5,16", "-o", "out.jpg", "photo.jpg"}, 0, ""},
        {{"--keep-luminance", "-t", "5,16", "-f", "jpeg", "-d", "toned", "photo.jpg"}, 0, ""},
        {{"--keep-luminance", "-t", "5,16", "-o", "out.png", "photo.jpg"}, 2, "writes JPEG files only"},
        {{"--keep-luminance", "--auto-orient", "-t", "5,16", "-o", "x.jpg", "photo.jpg"}, 2, "--auto-orient cannot"},
        {{"--keep-luminance", "--quality", "80", "-t", "5,16", "-o", "x.jpg", "photo.jpg"}, 2, "--quality cannot"},
        {{"--keep-luminance", "-t", "5,16", "-o", "x.jpg", "good.bmp"}, 1, "tones JPEG files only"},
        {{"--keep-luminance", "--strict", "-t", "5,16", "-o", "x.jpg", "cut.jpg"}, 1, "(not written: --strict)"},
        {{"--keep-luminance", "-t", "5,16", "-o", "cut-toned.jpg", "cut.jpg"}, 0, "cut.jpg: warning: Premature end"},
    };
    for (const Row& row : rows) {
        // The argument before the input is the output name, or -d's folder in the second row.
        SCOPED_TRACE(row.args[row.args.size() - 2]);
        const Outcome outcome = RunBatch(folder, row.args);
        EXPECT_EQ(outcome.status, row.status) << outcome.err;
        EXPECT_NE(outcome.err.find(row.errorText), std::string::npos) << outcome.err;
    }
    std::vector<uint8_t> expected;
    // The callback hands each payload back unchanged.
    const auto unchanged = [](int, std::span<const uint8_t> payload, int, int) {
        return std::optional(std::vector<uint8_t>(payload.begin(), payload.end()));
    };
    // The expected file is whatever TintJpegCoefficients passes to its second callback for the
    // tint 5,16 used by the runs above.
    TintJpegCoefficients(photo, 5, 16, unchanged,
                         [&](std::span<const uint8_t> file, const JpegTintedFile&) { expected = {file.data(), file.data() + file.size()}; });
    // Both the -o output and the -d output must match the expected file byte for byte.
    EXPECT_TRUE(ReadBytes(folder / "out.jpg") == expected);
    EXPECT_TRUE(ReadBytes(folder / "toned" / "photo.jpg") == expected);
    // The refused runs wrote nothing, while the truncated input was still toned and written.
    EXPECT_FALSE(fs::exists(folder / "out.png"));
    EXPECT_FALSE(fs::exists(folder / "x.jpg"));
    EXPECT_TRUE(fs::exists(folder / "cut-toned.jpg"));
    fs::remove_all(folder);
}

}  // namespace
