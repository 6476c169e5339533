#include "SysUtils.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "Exception.h"
#include "Messages.h"

namespace {

std::vector<std::string> commandLine;

std::optional<unsigned> DigitValue(char c, unsigned base)
{
    unsigned v;
    if (c >= '0' && c <= '9')
        v = unsigned(c - '0');
    else if (c >= 'a' && c <= 'f')
        v = unsigned(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
        v = unsigned(c - 'A' + 10);
    else
        return std::nullopt;
    if (v >= base)
        return std::nullopt;
    return v;
}

// Reads digits of the base from pos to the end of the text; at least one, and the value may not
// exceed limit. Checking the value rather than the count of digits lets leading zeros through.
std::optional<uint64_t> ParseDigits(const std::string& s, size_t pos, unsigned base, uint64_t limit)
{
    if (pos >= s.size())
        return std::nullopt;
    uint64_t value = 0;
    for (; pos < s.size(); ++pos) {
        const auto digit = DigitValue(s[pos], base);
        if (!digit)
            return std::nullopt;
        value = value * base + *digit;
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

// Length of a hexadecimal prefix at pos, or 0 when the number is decimal.
size_t HexPrefixLength(const std::string& s, size_t pos)
{
    const auto at = [&](size_t i) { return pos + i < s.size() ? s[pos + i] : '\0'; };
    if (at(0) == '$' || at(0) == 'x' || at(0) == 'X')
        return 1;
    if (at(0) == '0' && (at(1) == 'x' || at(1) == 'X'))
        return 2;
    return 0;
}

std::optional<int32_t> ParseInteger(const std::string& s)
{
    size_t pos = 0;
    while (pos < s.size() && static_cast<unsigned char>(s[pos]) <= ' ')
        ++pos;
    const bool negative = pos < s.size() && s[pos] == '-';
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '+'))
        ++pos;
    if (const size_t prefix = HexPrefixLength(s, pos)) {
        const auto bits = ParseDigits(s, pos + prefix, 16, UINT32_MAX);
        if (!bits)
            return std::nullopt;
        const uint32_t u = negative ? 0u - uint32_t(*bits) : uint32_t(*bits);
        return static_cast<int32_t>(u);  // two's-complement reading of the 32 bits
    }
    const uint64_t limit = negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX);
    const auto magnitude = ParseDigits(s, pos, 10, limit);
    if (!magnitude)
        return std::nullopt;
    return static_cast<int32_t>(negative ? -int64_t(*magnitude) : int64_t(*magnitude));
}

}  // namespace

int StrToInt(const std::string& s)
{
    if (const auto value = ParseInteger(s))
        return *value;
    throw EConvertError(Format(Msg::NotAnInteger, {s}));
}

std::string IntToStr(int value)
{
    return std::to_string(value);
}

// Only '/' separates folders here. File names are UTF-8, whose lead and continuation bytes are
// all 0x80 or above, so a '/' byte is always a real separator and never part of a wider
// character (unlike double-byte code pages, where a trail byte can equal a separator).
std::string ExtractFilePath(const std::string& fileName)
{
    const size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

bool FileExists(const std::string& fileName)
{
    struct stat st;
    return !fileName.empty() && stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string ExpandFileName(const std::string& fileName)
{
    return std::filesystem::absolute(fileName).lexically_normal().string();
}

void SetCommandLine(std::vector<std::string> arguments)
{
    commandLine = std::move(arguments);
}

int ParamCount()
{
    return commandLine.empty() ? 0 : int(commandLine.size()) - 1;
}

std::string ParamStr(int index)
{
    return index >= 0 && size_t(index) < commandLine.size() ? commandLine[size_t(index)] : std::string();
}
