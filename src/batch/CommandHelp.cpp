/*
 * Lays out the command's help the way GNU tools do, and finds the option name nearest to a
 * mistyped one. Text is cut into pieces that no line breaks inside (Pieces), and Filled lays them
 * into lines of at most 80 terminal columns. Wrapped sets each option's names at the left and its
 * description from column 24. GnuHelp joins the usage, the description, the options and the
 * examples. NearestName ranks names by edit distance, under a bound set by the typed length.
 */
#include "CommandHelp.h"

#include "Characters.h"
#include "Translation.h"

#include <algorithm>

namespace {

constexpr size_t kDescriptionColumn = 24;
constexpr size_t kLineWidth = 80;

// The columns a text takes on a terminal.
size_t Columns(const std::string& text)
{
    size_t columns = 0;
    for (const Character& c : Characters(text))
        columns += c.Columns();
    return columns;
}

// A piece of text no line breaks inside, and whether a space stood before it.
struct Piece {
    std::string text;
    bool spaced = false;
};

bool Among(std::wstring_view marks, const Character& c) { return c.code && marks.find(*c.code) != marks.npos; }

// Lines break at spaces, and between characters of which one is wide (Japanese has no spaces),
// except before closing punctuation and after opening punctuation.
bool BreaksBetween(const Character& before, const Character& after)
{
    constexpr std::wstring_view opening = L"(「『（【〈《", closing = L")」』）】〉》、。，．,.;:!?！？ー…";
    // Two one-column characters never break here, so Latin words split only at spaces.
    return (before.Columns() > 1 || after.Columns() > 1) && !Among(opening, before) && !Among(closing, after);
}

std::vector<Piece> Pieces(const std::string& text)
{
    std::vector<Piece> pieces;
    const std::vector<Character> characters = Characters(text);
    bool spaced = false;
    for (size_t i = 0; i < characters.size(); ++i) {
        // Spaces are dropped: a run of them only marks the next piece as spaced, and Filled puts
        // back either one space or a line break.
        if (characters[i].bytes == " ") {
            spaced = true;
            continue;
        }
        if (pieces.empty() || spaced || (i > 0 && BreaksBetween(characters[i - 1], characters[i])))
            pieces.push_back({"", spaced});
        pieces.back().text += characters[i].bytes;
        spaced = false;
    }
    return pieces;
}

// The text filled into lines that end before the line's width, starting at `column` and going
// on at `indent`.
std::string Filled(const std::string& text, size_t column, size_t indent)
{
    std::string filled;
    bool first = true;
    for (const Piece& piece : Pieces(text)) {
        const size_t columns = Columns(piece.text);
        // A piece that would pass column 80, counting its leading space, starts a new line at the
        // indent, and that space is dropped. The first piece never moves, so one wider than the
        // line stays on it.
        if (!first && column + piece.spaced + columns > kLineWidth) {
            filled += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (!first && piece.spaced) {
            filled += ' ';
            ++column;
        }
        filled += piece.text;
        column += columns;
        first = false;
    }
    return filled;
}

// The option's names as the help shows them: "-t, --tint=CB,CR", "    --strict", "-o FILE".
std::string NamesOf(const CLI::Option& option)
{
    std::string names = "  ";
    const auto& shorts = option.get_snames();
    const auto& longs = option.get_lnames();
    // With no short name, four spaces stand in so that long names line up: "  -t, --tint" above "
    // --strict".
    names += shorts.empty() ? "    " : "-" + shorts.front() + (longs.empty() ? "" : ", ");
    if (!longs.empty())
        names += "--" + longs.front();
    if (const std::string value = option.get_type_name(); !value.empty())
        names += (value[0] == '[' ? "" : longs.empty() ? " " : "=") + value;  // "[=N]": a value that may be left out
    return names;
}

// The option's names and its description filled beside them.
std::string Wrapped(const std::string& names, const std::string& description)
{
    const size_t column = Columns(names);
    // Names wider than 22 columns put the description on the next line at column 24; narrower ones
    // are padded to it, e.g. names 18 columns wide get 6 spaces.
    const std::string gap = column + 2 > kDescriptionColumn ? "\n" + std::string(kDescriptionColumn, ' ')
                                                            : std::string(kDescriptionColumn - column, ' ');
    return names + gap + Filled(description, kDescriptionColumn, kDescriptionColumn) + "\n";
}

// Each line of the text filled to the line's width.
std::string Paragraphs(const std::string& text)
{
    std::string filled;
    // Each line is filled on its own; an empty line stays empty, and a last line without a newline
    // gets one.
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        filled += Filled(text.substr(at, end - at), 0, 0) + "\n";
        at = end + 1;
    }
    return filled;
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
    // One row of the Levenshtein table: row[j] holds the edits from a's first i characters to b's
    // first j, and diagonal keeps the previous row's row[j-1]. E.g. "pgn" to "png" is 2.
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
    std::string text = Tr("Usage: ") + usage + "\n" + Paragraphs(description) + "\n";
    std::vector<const CLI::Option*> options = app.get_options([](const CLI::Option* o) { return o->nonpositional(); });
    // Stable, so the options keep their order of registration within each group.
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
    // best is one more than the edits allowed: two, or a third of the typed length if that is
    // more, but fewer than the length. E.g. 9 characters allow 3 edits, 4 allow 2, 2 allow 1. On a
    // tie the earlier name is kept.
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
