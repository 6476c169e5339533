#pragma once
// The command's help as GNU tools give it, and the nearest name to a mistyped one.
#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// "Usage: " and the usage, the description, the app's options one a line (short and long
// names, the value's name, the description wrapped beside them; --help and --version last),
// then "Examples:" and the examples. Each line of the description and each description is
// filled within 80 columns, broken at spaces and, in Japanese, between characters.
std::string GnuHelp(const CLI::App& app, const std::string& usage, const std::string& description,
                    const std::vector<std::string>& examples);

// The name among `names` nearest to `typed` (by edits: at most two, or a third of its length, and fewer than its length); nothing
// when none is that near.
std::optional<std::string> NearestName(std::string_view typed, const std::vector<std::string>& names);

// Every name of the app's options as typed: "-t", "--tint", ...
std::vector<std::string> OptionNames(const CLI::App& app);
