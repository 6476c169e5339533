#pragma once
// A text's characters in the locale's encoding (which StartTranslations sets), for the quoting
// of file names and the filling of the help's lines.
#include <optional>
#include <string_view>
#include <vector>

// One character: its bytes and its code; a byte that starts no character of the encoding is a
// character of its own, without a code.
struct Character {
    std::string_view bytes;
    std::optional<wchar_t> code;

    // Whether the locale prints it.
    bool Printable() const;
    // The columns it takes on a terminal: 2 for a wide one (as in Japanese), 0 for one that
    // does not print, 1 for a byte without a code.
    size_t Columns() const;
};

std::vector<Character> Characters(std::string_view text);
