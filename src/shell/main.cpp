// Tintara's entry: the application object, the main window and the about box.
#include "Exception.h"
#include "UnitAbout.h"
#include "UnitMain.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr const char* kHelp =
    "Usage: tintara [QT-OPTION]... [FILE]\n"
    "Opens a window in which a colour picture is turned into a monotone picture of one tint.\n"
    "FILE, a bitmap or JPEG file, is opened at start. The window's interface is in Japanese.\n"
    "\n"
    "      --help       print this help and exit\n"
    "      --version    print the version and licence and exit\n"
    "The options of the Qt toolkit (-display DISPLAY, -platform NAME, ...) are understood as in\n"
    "every Qt program. Whole folders are toned from the command line with tintara-batch(1).\n"
    "\n"
    "Examples:\n"
    "  tintara photo.jpg\n"
    "  tintara -platform wayland\n";

constexpr const char* kVersion =
    "tintara (Tintara) " TINTARA_VERSION "\n"
    "Licence: MIT (see the LICENSE file)\n"
    "Copyright (c) 2026 The Tintara developers\n";

// The text --help or --version asks for (before any "--"), which needs no display; nothing
// for a window.
std::optional<const char*> InformationAskedFor(int argc, char* argv[])
{
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            return kHelp;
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
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    try {
        Application->Initialize(argc, argv);
        Application->Title = "Tintara";
        Application->CreateForm(FormMain);
        Application->CreateForm(FormAbout);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
    Application->Finalize();
    return 0;
}
