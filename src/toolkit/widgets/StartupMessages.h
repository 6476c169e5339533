#pragma once
// What keeps the window from starting, or from showing its texts: one line for standard error,
// in Japanese or English as the user's locale says.
#include <string>

enum class TMessageLanguage { Japanese, English };

// The language of the locale that names the language of messages: LC_ALL, else LC_MESSAGES,
// else LANG, the first one set and not empty (null when unset). Japanese for a Japanese locale
// ("ja", "ja_JP.UTF-8"), English for any other and for none.
TMessageLanguage LanguageOf(const char* lcAll, const char* lcMessages, const char* lang);
// The same from this process's environment.
TMessageLanguage UserLanguage();

// No display could be reached; `display` and `waylandDisplay` are the two variables as they are
// set (null when unset).
std::string NoDisplayMessage(TMessageLanguage language, const char* display, const char* waylandDisplay);
// Qt has no plugin for the window system `platform` asked for.
std::string MissingPlatformMessage(TMessageLanguage language, const std::string& platform);
// The screen shows too few colours for Qt to paint anything.
std::string ShallowScreenMessage(TMessageLanguage language, int bitsPerPixel);
// No installed font has the characters of the window's texts.
std::string MissingGlyphsMessage(TMessageLanguage language);
