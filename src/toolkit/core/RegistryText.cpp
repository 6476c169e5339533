/*
 * Parses REGEDIT4 text into a RegDocument whose lines each keep their original text and are tagged
 * as key, value or other, and writes the document back. Formatting copies each line that still has
 * its text and generates the lines that SetValue and AddKey leave empty. Lookups match keys and
 * names without regard to ASCII case, and any malformed key or value line fails the whole parse.
 */
#include "RegistryText.h"

#include "LittleEndian.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kHeader = "REGEDIT4";
// A hex line breaks before any item that would carry it past this column, except the last byte.
constexpr size_t kHexLineWidth = 76;  // regedit's wrapping of long hex values

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

std::optional<unsigned> HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return unsigned(c - '0');
    if (c >= 'a' && c <= 'f')
        return unsigned(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return unsigned(c - 'A' + 10);
    return std::nullopt;
}

// 1 to maxDigits hex digits and nothing else.
std::optional<uint32_t> ParseHex(const std::string& s, size_t maxDigits)
{
    if (s.empty() || s.size() > maxDigits)
        return std::nullopt;
    uint32_t value = 0;
    for (char c : s) {
        const auto d = HexDigit(c);
        if (!d)
            return std::nullopt;
        value = value << 4 | *d;
    }
    return value;
}

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// A quoted text starting at pos (on its '"'); moves pos past the closing quote.
std::optional<std::string> ParseQuoted(const std::string& s, size_t& pos)
{
    std::string out;
    for (++pos; pos < s.size(); ++pos) {
        if (s[pos] == '"') {
            ++pos;
            return out;
        }
        if (s[pos] == '\\') {
            if (++pos >= s.size() || (s[pos] != '\\' && s[pos] != '"'))
                return std::nullopt;
        }
        out += s[pos];
    }
    return std::nullopt;
}

// "01,ff,..." after the hex(n): prefix; one trailing comma is allowed, as left by wrapping.
std::optional<std::vector<uint8_t>> ParseByteList(const std::string& s)
{
    std::vector<uint8_t> bytes;
    const std::string list = Trim(s);
    for (size_t pos = 0; pos < list.size();) {
        // After the last item pos passes the end, so one trailing comma is harmless, while an
        // empty item (as in 01,,02) fails ParseHex.
        const size_t comma = std::min(list.find(',', pos), list.size());
        const auto byte = ParseHex(Trim(list.substr(pos, comma - pos)), 2);
        if (!byte)
            return std::nullopt;
        bytes.push_back(uint8_t(*byte));
        pos = comma + 1;
    }
    return bytes;
}

std::optional<RegValue> ParseData(const std::string& data)
{
    // Only blanks may follow the closing quote; the text is stored with no terminating zero.
    if (!data.empty() && data[0] == '"') {
        size_t pos = 0;
        const auto text = ParseQuoted(data, pos);
        if (!text || !Trim(data.substr(pos)).empty())
            return std::nullopt;
        return RegValue{REG_SZ, std::vector<uint8_t>(text->begin(), text->end())};
    }
    // Takes 1 to 8 hex digits, stored low byte first: dword:0000002a gives 2a 00 00 00.
    if (data.starts_with("dword:")) {
        const auto v = ParseHex(Trim(data.substr(6)), 8);
        if (!v)
            return std::nullopt;
        const std::array<uint8_t, 4> bytes = U32Bytes(*v);
        return RegValue{REG_DWORD, {bytes.begin(), bytes.end()}};
    }
    uint32_t type = REG_BINARY;
    size_t colon = 3;  // where the ":" of "hex:" stands
    if (data.starts_with("hex(")) {
        // The first ')' ends the type: hex(2):41,00 gives type 2 and puts the colon at 6.
        const size_t close = data.find(')');
        const auto t = close == std::string::npos ? std::nullopt : ParseHex(data.substr(4, close - 4), 8);
        if (!t)
            return std::nullopt;
        type = *t;
        colon = close + 1;
    } else if (!data.starts_with("hex:")) {
        return std::nullopt;
    }
    if (colon >= data.size() || data[colon] != ':')
        return std::nullopt;
    const auto bytes = ParseByteList(data.substr(colon + 1));
    if (!bytes)
        return std::nullopt;
    return RegValue{type, *bytes};
}

// Splits text into lines, each with its line end.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < text.size();) {
        // A missing final '\n' makes find return npos, which is clamped to the last character, so
        // "a\nb" splits into "a\n" and "b".
        const size_t end = std::min(text.find('\n', pos), text.size() - 1) + 1;
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return lines;
}

// A line without its line end.
std::string Content(const std::string& line)
{
    size_t e = line.size();
    if (e > 0 && line[e - 1] == '\n')
        --e;
    if (e > 0 && line[e - 1] == '\r')
        --e;
    return line.substr(0, e);
}

// Parses the value starting at lines[i], joining hex continuation lines ("...,\"); advances i
// past the last line used.
std::optional<RegLine> ParseValueLine(const std::vector<std::string>& lines, size_t& i, const std::string& key)
{
    // text gains each continuation line in turn, so an unchanged value is written back exactly as
    // it was read.
    RegLine line{RegLine::Kind::Value, lines[i], key, {}, {}};
    std::string s = Trim(Content(lines[i++]));
    size_t pos = 0;
    // s is not empty, because the caller saw it start with '"' or '@'; '@' leaves the name empty.
    if (s[0] == '@') {
        pos = 1;
    } else {
        const auto name = ParseQuoted(s, pos);
        if (!name)
            return std::nullopt;
        line.name = *name;
    }
    while (pos < s.size() && IsBlank(s[pos]))
        ++pos;
    if (pos >= s.size() || s[pos] != '=')
        return std::nullopt;
    std::string data = Trim(s.substr(pos + 1));
    while (data.starts_with("hex") && data.ends_with('\\') && i < lines.size()) {
        data.pop_back();
        data += Trim(Content(lines[i]));
        line.text += lines[i++];
    }
    const auto value = ParseData(data);
    if (!value)
        return std::nullopt;
    line.value = *value;
    return line;
}

std::string QuoteText(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

std::string HexByte(unsigned v)
{
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02x", v & 0xFF);
    return buf;
}

// hex:… or hex(n):…, wrapped as regedit wraps long values.
std::string FormatHex(const std::string& start, const RegValue& v, const std::string& newline)
{
    char prefix[24] = "hex:";
    if (v.type != REG_BINARY)
        std::snprintf(prefix, sizeof prefix, "hex(%x):", unsigned(v.type));
    std::string out = start + prefix;
    size_t column = out.size();
    for (size_t i = 0; i < v.data.size(); ++i) {
        std::string item = HexByte(v.data[i]) + (i + 1 < v.data.size() ? "," : "");
        // A wrap adds a backslash, the line end and a two-space indent, and the column restarts
        // from that indent; the last byte never wraps, so it may run past the width.
        if (column + item.size() > kHexLineWidth && i + 1 < v.data.size()) {
            out += "\\" + newline + "  ";
            column = 2;
        }
        out += item;
        column += item.size();
    }
    return out;
}

std::string FormatValue(const RegLine& line, const std::string& newline)
{
    // An empty name is written as @, so it reads back as the default value.
    const std::string start = (line.name.empty() ? std::string("@") : QuoteText(line.name)) + "=";
    const RegValue& v = line.value;
    const std::string text(v.data.begin(), v.data.end());
    // A REG_SZ holding CR, LF or a zero byte cannot stay on one quoted line, so it is written as
    // hex(n).
    if (v.type == REG_SZ && text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos)
        return start + QuoteText(text);
    // DWORDs of any other length stay in hex(n), since the dword: form always reads back as 4
    // bytes.
    if (v.type == REG_DWORD && v.data.size() == 4) {
        char buf[16];
        const uint32_t n = ReadU32(v.data, 0);
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        return start + buf;
    }
    return FormatHex(start, v, newline);
}

std::string FormatLine(const RegLine& line, const std::string& newline)
{
    switch (line.kind) {
    case RegLine::Kind::Key:
        return "[" + line.key + "]";
    case RegLine::Kind::Value:
        return FormatValue(line, newline);
    case RegLine::Kind::Other:
        break;
    }
    // An Other line reaches this only with empty text, and it formats as nothing, leaving a bare
    // line end.
    return {};
}

bool IsBlankLine(const RegLine& line)
{
    return line.kind == RegLine::Kind::Other && Trim(Content(line.text)).empty();
}

// The value in force: the last of that name in the key. Doc is RegDocument, const or not.
template <class Doc>
auto FindValueLine(Doc& doc, const std::string& key, const std::string& name) -> decltype(&doc.lines[0])
{
    decltype(&doc.lines[0]) found = nullptr;
    // The scan runs to the end, so the last match wins.
    for (auto& line : doc.lines)
        if (line.kind == RegLine::Kind::Value && EqualNoCase(line.key, key) && EqualNoCase(line.name, name))
            found = &line;
    return found;
}

// Where a new value of the key goes: after the last value of its last section.
size_t InsertionPoint(const RegDocument& doc, const std::string& key)
{
    size_t at = doc.lines.size();
    bool inKey = false;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        const RegLine& line = doc.lines[i];
        // Key and value lines of the key's sections move at and other lines do not, so a new value
        // goes before any trailing blank or comment lines; when the key has no section, the value
        // goes at the end.
        if (line.kind == RegLine::Kind::Key)
            inKey = EqualNoCase(line.key, key);
        if (inKey && line.kind != RegLine::Kind::Other)
            at = i + 1;
    }
    return at;
}

}  // namespace

RegDocument NewRegistryDocument()
{
    RegDocument doc;
    doc.lines.push_back({RegLine::Kind::Other, std::string(kHeader) + "\n", {}, {}, {}});
    doc.lines.push_back({RegLine::Kind::Other, "\n", {}, {}, {}});
    return doc;
}

std::optional<RegDocument> ParseRegistryText(const std::string& text)
{
    if (text.empty())
        return NewRegistryDocument();
    const std::vector<std::string> lines = SplitLines(text);
    // The header must be the first line, blanks aside, in exact case.
    if (Trim(Content(lines[0])) != kHeader)
        return std::nullopt;
    RegDocument doc{{{RegLine::Kind::Other, lines[0], {}, {}, {}}},
                    std::string(lines[0].ends_with("\r\n") ? "\r\n" : "\n")};
    std::string key;
    bool inKey = false;
    for (size_t i = 1; i < lines.size();) {
        const std::string s = Trim(Content(lines[i]));
        if (s.starts_with('[')) {
            // The key path is the text between the brackets, untrimmed.
            if (!s.ends_with(']'))
                return std::nullopt;
            key = s.substr(1, s.size() - 2);
            inKey = true;
            doc.lines.push_back({RegLine::Kind::Key, lines[i++], key, {}, {}});
        } else if (s.starts_with('"') || s.starts_with('@')) {
            auto value = inKey ? ParseValueLine(lines, i, key) : std::nullopt;
            if (!value)
                return std::nullopt;
            doc.lines.push_back(std::move(*value));
        } else {
            // Any other line, whether blank, a comment or stray text, is kept verbatim and never
            // read.
            doc.lines.push_back({RegLine::Kind::Other, lines[i++], {}, {}, {}});
        }
    }
    return doc;
}

std::string FormatRegistryText(const RegDocument& doc)
{
    std::string out;
    for (const auto& line : doc.lines) {
        // A last line without its line end gained a successor; one cut after its CR only needs
        // the LF (another CR would stay in the line and spoil its value).
        if (!out.empty() && out.back() != '\n')
            out += out.back() == '\r' ? "\n" : doc.newline;
        // Lines with empty text are generated and ended with the document's newline.
        out += line.text.empty() ? FormatLine(line, doc.newline) + doc.newline : line.text;
    }
    return out;
}

bool HasKey(const RegDocument& doc, const std::string& key)
{
    for (const auto& line : doc.lines)
        if (line.kind == RegLine::Kind::Key && EqualNoCase(line.key, key))
            return true;
    return false;
}

void AddKey(RegDocument& doc, const std::string& key)
{
    // The new key line is preceded by a line with no text, unless the last line is already blank,
    // and followed by another; FormatRegistryText generates all of them.
    if (doc.lines.empty() || !IsBlankLine(doc.lines.back()))
        doc.lines.push_back({});
    doc.lines.push_back({RegLine::Kind::Key, {}, key, {}, {}});
    doc.lines.push_back({});
}

const RegValue* FindValue(const RegDocument& doc, const std::string& key, const std::string& name)
{
    const RegLine* line = FindValueLine(doc, key, name);
    return line ? &line->value : nullptr;
}

void SetValue(RegDocument& doc, const std::string& key, const std::string& name, const RegValue& value)
{
    // Only a changed value loses its text and is regenerated in place, at its last occurrence;
    // earlier duplicates stay as they are.
    if (RegLine* line = FindValueLine(doc, key, name)) {
        if (line->value != value) {
            line->value = value;
            line->text.clear();
        }
        return;
    }
    // A missing key is appended first, so the value lands after its new key line.
    if (!HasKey(doc, key))
        AddKey(doc, key);
    doc.lines.insert(doc.lines.begin() + InsertionPoint(doc, key),
                     RegLine{RegLine::Kind::Value, {}, key, name, value});
}
