// A picture named on the command line: opened at start as a drop opens it, the first name only,
// with a name that cannot be read reported in the error box.
#include "SysUtils.h"
#include "open_fixture.h"

namespace {

struct StartCase {
    const char* title;
    std::vector<std::string> arguments;  // names relative to the test's folder, the current one
    int previewWidth;                    // 0: the preview stays empty
    TRect previewBounds;
    std::string currentFile;             // relative to the test's folder; empty for none
    std::string message;                 // the error box's text, "{}" standing for the full path
};

// The case's title in test reports, in place of its bytes.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.title; }

constexpr TRect kStoredBounds{1, 1, 183, 287};

const StartCase kCases[] = {
    {"NoArguments", {}, 0, kStoredBounds, "", ""},
    {"FirstOfSeveral", {"wide.bmp", "red.bmp"}, 200, {1, 98, 183, 189}, "wide.bmp", ""},
    {"DotSteps", {"./folder/../red.bmp"}, 100, {1, 52, 183, 234}, "red.bmp", ""},
    {"UnknownKind", {"a.GIF", "red.bmp"}, 0, kStoredBounds, "a.GIF", "拡張子 .GIF の画像形式は処理できません."},
    {"Missing", {"missing.bmp"}, 0, kStoredBounds, "missing.bmp", "ﾌｧｲﾙ {} は開けません."},
    {"Folder", {"folder.jpg"}, 0, kStoredBounds, "folder.jpg", "ﾌｧｲﾙ {} は開けません."},
};

class OpenCommandLineTest : public OpenFixture, public ::testing::WithParamInterface<StartCase> {
protected:
    void BeforeCreate() override
    {
        Write("wide.bmp", SolidBmp(200, 100, 0, 0, 255));
        Write("red.bmp", SolidBmp(100, 100, 255, 0, 0));
        Write("a.GIF", SolidBmp(4, 4, 0, 0, 0));
        std::filesystem::create_directory(TempDir() / "folder.jpg");
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(TempDir());
        std::vector<std::string> commandLine{"tintara"};
        commandLine.insert(commandLine.end(), GetParam().arguments.begin(), GetParam().arguments.end());
        SetCommandLine(commandLine);
    }

    void TearDown() override
    {
        SetCommandLine({});
        std::filesystem::current_path(previousFolder);
        OpenFixture::TearDown();
    }

    std::filesystem::path previousFolder;
};

TEST_P(OpenCommandLineTest, OpensTheFirstNameAtStart)
{
    const StartCase& c = GetParam();
    const std::string current = c.currentFile.empty() ? "" : (TempDir() / c.currentFile).string();
    EXPECT_EQ(CurrentFile(), current);
    EXPECT_EQ(Preview().Width(), c.previewWidth);
    EXPECT_EQ(PreviewBounds(), c.previewBounds);
    EXPECT_EQ(ButtonsEnabled(), c.previewWidth > 0);
    std::string message = c.message;
    if (const size_t at = message.find("{}"); at != std::string::npos) message.replace(at, 2, current);
    EXPECT_EQ(messages, message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenCommandLineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.title); });

}  // namespace
