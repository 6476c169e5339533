/*
 * Copies the pattern, putting the next argument in place of each %s or %d; once the arguments run
 * out, placeholders stay as written, and spare arguments are ignored.
 */
#include "Format.h"

std::string Format(const std::string& pattern, std::initializer_list<std::string> args)
{
    std::string out;
    auto arg = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        const bool placeholder = pattern[i] == '%' && i + 1 < pattern.size() &&
                                 (pattern[i + 1] == 's' || pattern[i + 1] == 'd');
        if (placeholder && arg != args.end()) {
            out += *arg++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}
