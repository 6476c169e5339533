/*
 * Cuts text into characters by mbrtowc in the current locale, each a view of the given text's
 * bytes, and tells whether each one prints and how many terminal columns it takes.
 */
#include "Characters.h"

#include <cwchar>
#include <cwctype>

bool Character::Printable() const { return code && std::iswprint(wint_t(*code)) != 0; }

size_t Character::Columns() const
{
    if (!code)
        return 1;
    const int width = wcwidth(*code);
    return width > 0 ? size_t(width) : 0;
}

std::vector<Character> Characters(std::string_view text)
{
    std::vector<Character> characters;
    std::mbstate_t state{};
    for (size_t at = 0; at < text.size();) {
        wchar_t wide = 0;
        const size_t length = std::mbrtowc(&wide, text.data() + at, text.size() - at, &state);
        // An invalid, cut-short or null sequence becomes one byte without a code, and the state
        // resets so decoding starts again at the next byte.
        if (length == size_t(-1) || length == size_t(-2) || length == 0) {
            characters.push_back({text.substr(at, 1), std::nullopt});
            state = {};
            ++at;
        } else {
            characters.push_back({text.substr(at, length), wide});
            at += length;
        }
    }
    return characters;
}
