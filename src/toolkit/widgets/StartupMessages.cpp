/*
 * Builds the one-line start-up error texts in Japanese or English: the language comes from the
 * first locale variable that is set, an unset variable is shown by a word for unset, and a missing
 * platform plugin is named together with the package that holds it.
 */
#include "StartupMessages.h"

#include <cstdlib>

namespace {
// An empty value counts as unset, just as null does.
bool Set(const char* value) { return value && *value; }

std::string Value(TMessageLanguage language, const char* value)
{
    if (Set(value)) return value;
    return language == TMessageLanguage::Japanese ? "未設定" : "unset";
}

// The Debian package that holds Qt's plugin for a platform.
std::string PluginPackage(const std::string& platform)
{
    // Any platform name starting with wayland, e.g. wayland-egl, maps to the Wayland plugin
    // package; every other name, xcb included, maps to the general one.
    return platform.starts_with("wayland") ? "qt6-wayland" : "qt6-qpa-plugins";
}
}  // namespace

TMessageLanguage LanguageOf(const char* lcAll, const char* lcMessages, const char* lang)
{
    // An empty LC_ALL falls through to LC_MESSAGES, then to LANG, which is taken even when empty.
    const char* locale = Set(lcAll) ? lcAll : Set(lcMessages) ? lcMessages : lang;
    const std::string name = Set(locale) ? locale : "";
    // The two letters must end the name or be followed by _ or ., so ja_JP.UTF-8 is Japanese but
    // jav or jam is not.
    const bool japanese = name.starts_with("ja") && (name.size() == 2 || name[2] == '_' || name[2] == '.');
    return japanese ? TMessageLanguage::Japanese : TMessageLanguage::English;
}

TMessageLanguage UserLanguage()
{
    return LanguageOf(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

std::string NoDisplayMessage(TMessageLanguage language, const char* display, const char* waylandDisplay)
{
    // Both variables are listed with their values so the user sees what the connection was tried
    // with.
    const std::string variables =
        "DISPLAY=" + Value(language, display) + ", WAYLAND_DISPLAY=" + Value(language, waylandDisplay);
    if (language == TMessageLanguage::Japanese)
        return "Tintara: ウィンドウを表示する画面に接続できません (" + variables +
               ")。デスクトップのセッションの中で起動するか、DISPLAY か WAYLAND_DISPLAY に動いている画面を指定してください。";
    return "Tintara: cannot connect to a display to show the window on (" + variables +
           "). Start Tintara in a desktop session, or set DISPLAY or WAYLAND_DISPLAY to a running display.";
}

std::string MissingPlatformMessage(TMessageLanguage language, const std::string& platform)
{
    // Both languages name the same package; only the prose differs.
    if (language == TMessageLanguage::Japanese)
        return "Tintara: Qt のプラットフォームプラグイン「" + platform + "」がインストールされていません。" +
               PluginPackage(platform) + " パッケージをインストールするか、QT_QPA_PLATFORM で別のプラットフォームを指定してください。";
    return "Tintara: Qt's platform plugin \"" + platform + "\" is not installed. Install the package " +
           PluginPackage(platform) + ", or choose another platform with QT_QPA_PLATFORM.";
}

std::string ShallowScreenMessage(TMessageLanguage language, int bitsPerPixel)
{
    const std::string bits = std::to_string(bitsPerPixel);
    if (language == TMessageLanguage::Japanese)
        return "Tintara: " + bits + " ビット/ピクセルの画面には表示できません。16 ビット以上の画面で起動してください。";
    return "Tintara: cannot show the window on a screen of " + bits +
           " bits per pixel. Start it on a screen of 16 bits or more.";
}

std::string MissingGlyphsMessage(TMessageLanguage language)
{
    if (language == TMessageLanguage::Japanese)
        return "Tintara: ウィンドウの文字を表示できるフォントがインストールされていないため、文字が四角で表示されます。"
               "fonts-ipafont-gothic と fonts-ipafont-mincho パッケージをインストールしてください。";
    return "Tintara: no installed font has the Japanese characters of the window's texts, which show as boxes. "
           "Install the packages fonts-ipafont-gothic and fonts-ipafont-mincho.";
}
