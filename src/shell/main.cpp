// Tintara's entry: the application object, the main window and the about box.
#include "Exception.h"
#include "Messages.h"
#include "UnitAbout.h"
#include "UnitMain.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// The English help, printed for --help unless the messages locale is Japanese.
constexpr const char* kHelp =
    "Usage: tintara [QT-OPTION]... [FILE]\n"
    "Opens a window in which a colour picture is turned into a monotone picture of\n"
    "one tint. FILE, a bitmap or JPEG file, is opened at start. The window's\n"
    "interface is in Japanese.\n"
    "\n"
    "      --help       print this help and exit\n"
    "      --version    print the version and licence and exit\n"
    "The options of the Qt toolkit (-display DISPLAY, -platform NAME, ...) are\n"
    "understood as in every Qt program. Whole folders are toned from the command line\n"
    "with tintara-batch(1).\n"
    "\n"
    "Examples:\n"
    "  tintara photo.jpg\n"
    "  tintara -platform wayland\n";

// The same help in Japanese, chosen when the messages locale name starts with "ja".
constexpr const char* kJapaneseHelp =
    "使い方: tintara [Qtのオプション]... [ファイル]\n"
    "カラーの画像を 1 つの色合いのモノトーン画像に変換するウィンドウを開きます。\n"
    "ファイル (ビットマップまたは JPEG ファイル) を指定すると、起動時に開きます。\n"
    "ウィンドウの表示は日本語です。\n"
    "\n"
    "      --help       このヘルプを表示して終了します\n"
    "      --version    バージョンとライセンスを表示して終了します\n"
    "Qt ツールキットのオプション (-display ディスプレイ、-platform 名前など) は、\n"
    "ほかの Qt プログラムと同じように使えます。フォルダー全体をコマンドラインから\n"
    "変換するには tintara-batch(1) を使います。\n"
    "\n"
    "例:\n"
    "  tintara photo.jpg\n"
    "  tintara -platform wayland\n";

// The help in the language the locale names for messages: Japanese or English.
const char* Help()
{
    // Passing "" sets LC_MESSAGES from the environment (LC_ALL, LC_MESSAGES, LANG) and returns the
    // name in force, or null when the environment names an unknown locale. Null falls back to
    // English; "ja_JP.UTF-8" gives Japanese and "C" gives English.
    const char* messages = std::setlocale(LC_MESSAGES, "");
    return messages && std::strncmp(messages, "ja", 2) == 0 ? kJapaneseHelp : kHelp;
}

constexpr const char* kVersion =
    "tintara (Tintara) " TINTARA_VERSION "\n"
    "Licence: MIT (see the LICENSE file)\n"
    "Copyright (c) 2026 The Tintara developers\n";

// The text --help or --version asks for (before any "--"), which needs no display; nothing
// for a window.
std::optional<const char*> InformationAskedFor(int argc, char* argv[])
{
    // Scanning stops at "--", so a file named "--help" after it is opened rather than taken as an
    // option. The first option found wins: "tintara --version --help" prints the version.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            return Help();
        if (std::strcmp(argv[i], "--version") == 0)
            return kVersion;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (const std::optional<const char*> text = InformationAskedFor(argc, argv)) {
        std::fputs(*text, stdout);
        // The flush brings out errors on buffered output, so the status is 1 when the text could
        // not be written, for example to a closed descriptor or a full disk.
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    // An Exception raised while the application starts, while a form is created, or while the loop
    // runs is shown in the error box. The application is finalised either way, and the exit status
    // stays 0.
    try {
        Application->Initialize(argc, argv);
        Application->Title = Msg::ApplicationTitle;
        Application->CreateForm(FormMain);
        Application->CreateForm(FormAbout);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
    Application->Finalize();
    return 0;
}
