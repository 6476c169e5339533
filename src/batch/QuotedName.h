#pragma once
// File names in the command's messages, quoted as GNU tools quote them (the shell-escape style of
// their error messages): a name a shell would read as it is stays as it is; any other is put in
// single quotes, with each control character, and each byte that is no printable character of
// the locale's encoding, written as $'\n' or $'\ooo'. So no name can break a line of the output
// or forge one, and a name that reads alike is the same name.
#include <initializer_list>
#include <string>
#include <string_view>

std::string QuotedName(std::string_view name);

// A message with a file name in it quoted: the first of `names` that it holds (a message names
// one file at most, the input it could not open or the output it could not make).
std::string WithNameQuoted(std::string message, std::initializer_list<std::string_view> names);
