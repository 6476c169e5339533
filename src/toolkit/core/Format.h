#pragma once
#include <initializer_list>
#include <string>

// Fills the %s and %d placeholders of a message, in order, with the given texts.
std::string Format(const std::string& pattern, std::initializer_list<std::string> args);
