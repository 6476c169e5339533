#pragma once
// The settings store's file in the REGEDIT4 text syntax, read into a model that remembers every
// line's exact text, so that whatever the store does not change is written back byte for byte.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Value types, numbered as in REGEDIT4's hex(n) notation.
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;

struct RegValue {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
    bool operator==(const RegValue&) const = default;
};

// One line of the file; a value written in hex includes its continuation lines.
struct RegLine {
    enum class Kind { Other, Key, Value };
    Kind kind = Kind::Other;
    std::string text;  // exactly as in the file, line end included; empty: write from the fields
    std::string key;   // Key: its path; Value: the path of the key above it
    std::string name;  // Value: its name, empty for the default value "@"
    RegValue value;    // Value
};

struct RegDocument {
    std::vector<RegLine> lines;  // the "REGEDIT4" header first
    std::string newline = "\n";  // the header's line end, used for every line the store writes
};

// A document with the header and a blank line, and nothing else.
RegDocument NewRegistryDocument();

// Reads a store file; an empty text gives a new document. Returns nullopt when the text is not a
// store file: the first line is not "REGEDIT4"; a key line "[...]" lacks its closing bracket; a
// value line ('"' or '@' first) stands before every key, has a malformed name or data, a quoted
// text with an escape other than \\ and \", text after the closing quote, a dword that is not 1
// to 8 hex digits, or a hex byte list with an item that is not 1 or 2 hex digits. Blank lines,
// comments (';') and any other line are kept as they are.
std::optional<RegDocument> ParseRegistryText(const std::string& text);

// The file text of a document: kept lines as they were, new or changed lines in REGEDIT4 form.
std::string FormatRegistryText(const RegDocument& doc);

// Keys and value names compare without regard to ASCII case, as the registry does.
bool HasKey(const RegDocument& doc, const std::string& key);

// Appends the key, after a blank line when the file does not end with one, and a blank line.
void AddKey(RegDocument& doc, const std::string& key);

// The value in force (the last one of that name in the key), or nullptr.
const RegValue* FindValue(const RegDocument& doc, const std::string& key, const std::string& name);

// Replaces the value in force, or adds it after the last value of the key's last section (the
// key is added when missing).
void SetValue(RegDocument& doc, const std::string& key, const std::string& name, const RegValue& value);
