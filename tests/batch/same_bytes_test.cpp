// tintara-batch writes the very bytes the window saves after open, convert and save on a 24-bit
// screen: every kind of source the window opens, under a few tints, through the window's own
// handlers on one side and the real command on the other.
#include "../files/save_fixture.h"
#include "Tints.h"
#include "batch_fixture.h"

namespace {

using namespace batch_test;

const Tint kTints[] = {{-22, 16}, {0, 0}, {-128, -127}, {127, 128}, {40, -90}};

class SameBytesTest : public PictureWindowTest {
protected:
    void SetUp() override
    {
        dialogs.screenBitsPerPixel = 24;  // whatever the test's display has
        PictureWindowTest::SetUp();
    }

    std::vector<uint8_t> WindowSaves(const Source& source, Tint tint)
    {
        Open(source.name, source.bytes);
        Convert(tint.Cb, tint.Cr);
        const std::string saved = (TempDir() / "window.bmp").string();
        Save(saved);
        EXPECT_TRUE(messages.empty()) << messages.front();
        return ReadFile(saved);
    }

    std::vector<uint8_t> BatchWrites(const Source& source, Tint tint, const std::vector<std::string>& extra = {})
    {
        WriteFile(TempDir() / source.name, source.bytes);
        std::vector<std::string> args = {"-q", "-t", std::to_string(tint.Cb) + "," + std::to_string(tint.Cr),
                                         "-o", "batch.bmp", source.name};
        args.insert(args.end(), extra.begin(), extra.end());
        const Outcome outcome = RunBatch(TempDir(), args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return ReadFile(TempDir() / "batch.bmp");
    }
};

TEST_F(SameBytesTest, EverySourceUnderEveryTint)
{
    for (const Source& source : Sources())
        for (const Tint tint : kTints) {
            SCOPED_TRACE(source.name + " " + std::to_string(tint.Cb) + "," + std::to_string(tint.Cr));
            const std::vector<uint8_t> window = WindowSaves(source, tint);
            ASSERT_GT(window.size(), 54u);
            EXPECT_TRUE(BatchWrites(source, tint) == window);
        }
}

// Several pictures at once, found in a folder, give the same bytes as one picture named alone.
TEST_F(SameBytesTest, FolderRunsWriteTheSameBytes)
{
    const Tint tint{5, 16};
    std::filesystem::create_directories(TempDir() / "in");
    for (const Source& source : Sources())
        WriteFile(TempDir() / "in" / source.name, source.bytes);
    const Outcome outcome = RunBatch(TempDir(), {"-q", "-j", "3", "-s", "sepia", "-d", "out", "in"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    for (const Source& source : Sources()) {
        SCOPED_TRACE(source.name);
        const std::string output = std::filesystem::path(source.name).stem().string() + ".bmp";
        EXPECT_TRUE(ReadFile(TempDir() / "out" / output) == WindowSaves(source, tint));
    }
}

}  // namespace
