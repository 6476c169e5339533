// Fuzz target: the settings file's text parser. A file that parses must be written back byte
// for byte (an empty one reads as a new document), and a value set in it must read back after
// the written text is parsed again.
#include "RegistryText.h"

#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<RegDocument> doc = ParseRegistryText(text);
    if (!doc)
        return 0;
    Require(text.empty() || FormatRegistryText(*doc) == text);

    const std::string key = "HKEY_CURRENT_USER\\Software\\Korvel\\Tintara";
    const RegValue dword{REG_DWORD, {1, 2, 3, 4}};
    const RegValue folder{REG_SZ, {'/', 't', '"', '\\', 'x'}};
    SetValue(*doc, key, "Top", dword);
    SetValue(*doc, key, "Dir", folder);
    const std::optional<RegDocument> again = ParseRegistryText(FormatRegistryText(*doc));
    Require(again.has_value());
    const RegValue* top = FindValue(*again, key, "top");
    const RegValue* dir = FindValue(*again, key, "DIR");
    Require(top && *top == dword && dir && *dir == folder);
    return 0;
}
