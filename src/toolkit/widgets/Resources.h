#pragma once
// Files compiled into the program as Qt resources (":/..." paths).
#include <cstdint>
#include <string>
#include <vector>

// The bytes of a resource; a missing one is a programming error (std::logic_error).
std::vector<uint8_t> ResourceBytes(const std::string& path);
