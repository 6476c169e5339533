#include "CommandHelp.h"

#include "Translation.h"

#include <algorithm>
#include <cwchar>

namespace {

constexpr size_t kDescriptionColumn = 24;
constexpr size_t kLineWidth = 80;

// The columns a text takes on a terminal.
size_t Columns(const std::string& text)
{
    std::mbstate_t state{};
    size_t columns = 0;
    for (const char* at = text.c_str(); *at;) {
        wchar_t c;
        const size_t n = std::mbrtowc(&c, at, text.size() - size_t(at - text.c_str()), &state);
        if (n == 0 || n > 4) {
            ++columns, ++at;
            state = {};
            continue;
        }
        const int width = wcwidth(c);
        columns += width > 0 ? size_t(width) : 0;
        at += n;
    }
    return columns;
}

// The option's names as the help shows them: "-t, --tint=CB,CR", "    --strict", "-o FILE".
std::string NamesOf(const CLI::Option& option)
{
    std::string names = "  ";
    const auto& shorts = option.get_snames();
    const auto& longs = option.get_lnames();
    names += shorts.empty() ? "    " : "-" + shorts.front() + (longs.empty() ? "" : ", ");
    if (!longs.empty())
        names += "--" + longs.front();
    if (const std::string value = option.get_type_name(); !value.empty())
        names += (value[0] == '[' ? "" : longs.empty() ? " " : "=") + value;  // "[=N]": a value that may be left out
    return names;
}

// The description wrapped at spaces so that each line ends before the line's width.
std::string Wrapped(const std::string& names, const std::string& description)
{
    std::string text = names;
    size_t column = Columns(names);
    const auto newLine = [&] {
        text += "\n" + std::string(kDescriptionColumn, ' ');
        column = kDescriptionColumn;
    };
    if (column + 2 > kDescriptionColumn)
        newLine();
    else {
        text += std::string(kDescriptionColumn - column, ' ');
        column = kDescriptionColumn;
    }
    bool first = true;
    for (size_t at = 0; at < description.size();) {
        const size_t end = std::min(description.find(' ', at), description.size());
        const std::string word = description.substr(at, end - at);
        if (!first && column + 1 + Columns(word) > kLineWidth)
            newLine();
        else if (!first)
            text += ' ', ++column;
        text += word;
        column += Columns(word);
        first = false;
        at = end + 1;
    }
    return text + "\n";
}

bool EndsInformation(const CLI::Option* option)
{
    const auto& longs = option->get_lnames();
    return !longs.empty() && (longs.front() == "help" || longs.front() == "version");
}

size_t EditDistance(std::string_view a, std::string_view b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string GnuHelp(const CLI::App& app, const std::string& usage, const std::string& description,
                    const std::vector<std::string>& examples)
{
    std::string text = Tr("Usage: ") + usage + "\n" + description + "\n\n";
    std::vector<const CLI::Option*> options = app.get_options([](const CLI::Option* o) { return o->nonpositional(); });
    std::ranges::stable_partition(options, [](const CLI::Option* o) { return !EndsInformation(o); });
    for (const CLI::Option* option : options)
        text += Wrapped(NamesOf(*option), option->get_description());
    text += std::string("\n") + Tr("Examples:") + "\n";
    for (const std::string& example : examples)
        text += "  " + example + "\n";
    return text;
}

std::optional<std::string> NearestName(std::string_view typed, const std::vector<std::string>& names)
{
    std::optional<std::string> nearest;
    size_t best = std::min(std::max<size_t>(2, typed.size() / 3), typed.size() - 1) + 1;
    for (const std::string& name : names)
        if (const size_t distance = EditDistance(typed, name); distance < best) {
            best = distance;
            nearest = name;
        }
    return nearest;
}

std::vector<std::string> OptionNames(const CLI::App& app)
{
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options([](const CLI::Option* o) { return o->nonpositional(); })) {
        for (const std::string& name : option->get_snames())
            names.push_back("-" + name);
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
    }
    return names;
}
