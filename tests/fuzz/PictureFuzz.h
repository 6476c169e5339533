#pragma once
// What every picture reader's fuzz target does with an input: open it as a file of the reader's
// format, and decode it when its picture is small enough to keep the search quick. The readers
// that open a path get the bytes through a file of this process's own.
#include "Exception.h"
#include "Formats.h"

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

inline std::string FuzzInputFile(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/tintara-fuzz-" + std::to_string(getpid());
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

// Reads the picture twice: in order, and in any order on every processor (where a reader
// decodes bands on several threads at once).
inline void FuzzReader(const std::function<std::unique_ptr<RowSource>()>& open)
{
    constexpr int64_t kMostPixels = 1 << 20;
    for (const ReadMode mode : {ReadMode{}, ReadMode{true, true}})
        try {
            std::unique_ptr<RowSource> source = open();
            if (int64_t{source->Shape().width} * source->Shape().height <= kMostPixels)
                source->Read([](const RowBand&) { return true; }, mode);
        } catch (const Exception&) {
        }
}
