#include "QuotedName.h"

#include "Characters.h"

namespace {

bool AsciiLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether the character leaves the name as it is: letters, digits, printable characters beyond
// ASCII and % + , - . / ] _ @ anywhere, # and ~ other than first, { and } other than alone.
// The colon is quoted too, as it ends the name in a message.
bool Plain(const Character& c, size_t index, size_t count)
{
    const char byte = c.bytes.front();
    if (c.bytes.size() > 1 || static_cast<unsigned char>(byte) >= 0x80)
        return c.Printable();
    if (AsciiLetterOrDigit(byte))
        return true;
    switch (byte) {
    case '%': case '+': case ',': case '-': case '.': case '/': case ']': case '_': case '@':
        return true;
    case '#': case '~':
        return index != 0;
    case '{': case '}':
        return count != 1;
    default:
        return false;
    }
}

// Whether the character reads the same between double quotes: what a name holding a single
// quote is put in when all its characters do.
bool DoubleQuotable(const Character& c, size_t index)
{
    const char byte = c.bytes.front();
    if (c.bytes.size() > 1 || static_cast<unsigned char>(byte) >= 0x80)
        return c.Printable();
    switch (byte) {
    case ' ': case '\'': case ':':
        return true;
    case '#': case '~':
        return index == 0;
    case '{': case '}':
        return false;
    default:
        return Plain(c, index, 0);
    }
}

// The C escape letter of a control character, 0 for one written in octal.
char EscapeLetter(char c)
{
    switch (c) {
    case '\a': return 'a';
    case '\b': return 'b';
    case '\f': return 'f';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    case '\v': return 'v';
    default: return 0;
    }
}

// The name in single quotes: a single quote as '\'', what does not print as $'...' escapes.
std::string SingleQuoted(const std::vector<Character>& characters)
{
    std::string quoted = "'";
    bool escaping = false;  // inside $'...'
    for (const Character& c : characters) {
        if (c.bytes == "'") {
            quoted += "'\\''";  // ends any $'...' as well
            escaping = false;
            continue;
        }
        if (c.Printable()) {
            if (escaping)
                quoted += "''";
            escaping = false;
            quoted += c.bytes;
            continue;
        }
        if (!escaping)
            quoted += "'$'";
        escaping = true;
        for (const char byte : c.bytes) {
            if (const char letter = EscapeLetter(byte)) {
                quoted += '\\';
                quoted += letter;
            } else {
                const unsigned value = static_cast<unsigned char>(byte);
                quoted += {'\\', char('0' + (value >> 6)), char('0' + (value >> 3 & 7)), char('0' + (value & 7))};
            }
        }
    }
    return quoted + "'";
}

}  // namespace

std::string QuotedName(std::string_view name)
{
    const std::vector<Character> characters = Characters(name);
    bool plain = !characters.empty(), quote = false, doubleQuotable = true;
    for (size_t i = 0; i < characters.size(); ++i) {
        plain = plain && Plain(characters[i], i, characters.size());
        quote = quote || characters[i].bytes == "'";
        doubleQuotable = doubleQuotable && DoubleQuotable(characters[i], i);
    }
    if (plain)
        return std::string(name);
    if (quote && doubleQuotable) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12's false overlap in std::string (GCC PR 105329)
        return "\"" + std::string(name) + "\"";
#pragma GCC diagnostic pop
    }
    return SingleQuoted(characters);
}

std::string WithNameQuoted(std::string message, std::initializer_list<std::string_view> names)
{
    for (const std::string_view name : names) {
        if (const size_t at = message.find(name); !name.empty() && at != std::string::npos)
            return message.replace(at, name.size(), QuotedName(name));
    }
    return message;
}
