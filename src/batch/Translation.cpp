/*
 * Sets up GNU gettext for the command and passes texts through it. StartTranslations picks the
 * locale and the domain's catalogue folder, and Tr and TrN then translate through that domain.
 */
#include "Translation.h"

#include <libintl.h>

#include <clocale>
#include <filesystem>

namespace {

constexpr const char* kDomain = "tintara-batch";

}  // namespace

void StartTranslations()
{
    // Only the character and message categories are set, so LC_NUMERIC stays "C" and printed
    // numbers keep the C form.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    std::error_code error;
    // /proc/self/exe links to the running program. If it cannot be read, the domain is left
    // unbound and gettext's default folder is used.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        bindtextdomain(kDomain, (program.parent_path().parent_path() / "share/locale").c_str());
    textdomain(kDomain);
}

const char* Tr(const char* english) { return gettext(english); }

const char* TrN(const char* singular, const char* plural, unsigned long n) { return ngettext(singular, plural, n); }
