// The lines that say why the window cannot start: their language and what they name.
#include "StartupMessages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StartupMessages, TheLocaleForMessagesChoosesTheLanguage)
{
    struct Case {
        const char *lcAll, *lcMessages, *lang;
        TMessageLanguage expected;
    };
    const auto ja = TMessageLanguage::Japanese, en = TMessageLanguage::English;
    // The first variable that is set, taken in the order LC_ALL, LC_MESSAGES, LANG, decides, and
    // an empty LC_ALL counts as unset. Japanese is chosen only when the language part is "ja"
    // alone, so "jam_JM" gives English, and so does nothing set at all.
    const Case cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", ja}, {nullptr, nullptr, "ja", ja},
        {nullptr, nullptr, "ja.eucJP", ja},    {nullptr, nullptr, "en_GB.UTF-8", en},
        {nullptr, nullptr, "jam_JM", en},      {nullptr, nullptr, nullptr, en},
        {"C", nullptr, "ja_JP.UTF-8", en},     {"", nullptr, "ja_JP.UTF-8", ja},
        {nullptr, "ja_JP.UTF-8", "C", ja},     {"en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", en},
    };
    // On failure, prints the three variables in order, with '-' for each one that is unset.
    for (const Case& c : cases)
        EXPECT_EQ(LanguageOf(c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
}

TEST(StartupMessages, EachIsOneLineNamingWhatIsMissing)
{
    // Both languages must meet the same checks, so names and package hints are not translated.
    for (TMessageLanguage language : {TMessageLanguage::Japanese, TMessageLanguage::English}) {
        const std::string lines[] = {
            NoDisplayMessage(language, ":5", nullptr), MissingPlatformMessage(language, "wayland"),
            MissingPlatformMessage(language, "eglfs"), ShallowScreenMessage(language, 8),
            MissingGlyphsMessage(language)};
        // Each message must fit on one line with no embedded newline.
        for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        // The no-display message shows the DISPLAY value it was given, and names WAYLAND_DISPLAY
        // as unset in the message's own language when it is null.
        EXPECT_NE(lines[0].find("DISPLAY=:5"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(language == TMessageLanguage::Japanese ? "WAYLAND_DISPLAY=未設定" : "WAYLAND_DISPLAY=unset"),
                  std::string::npos) << lines[0];
        // Each missing platform plugin names the package that provides it.
        EXPECT_NE(lines[1].find("qt6-wayland"), std::string::npos) << lines[1];
        EXPECT_NE(lines[2].find("qt6-qpa-plugins"), std::string::npos) << lines[2];
        EXPECT_NE(lines[4].find("fonts-ipafont-gothic"), std::string::npos) << lines[4];
    }
    // The exact Japanese wording, with the screen depth put into the sentence.
    EXPECT_EQ(ShallowScreenMessage(TMessageLanguage::Japanese, 8),
              "Tintara: 8 ビット/ピクセルの画面には表示できません。16 ビット以上の画面で起動してください。");
}

}  // namespace
