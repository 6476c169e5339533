#pragma once
// One picture through the window's road: read it as the window reads it (on a screen of 24
// bits), tone it, write the result as the window saves it, or as a JPEG file.
#include "BatchJobs.h"
#include "ColourRule.h"
#include "CommandLine.h"
#include "StreamedJpeg.h"

#include <atomic>
#include <string>

struct ConvertSettings {
    TintTable table{};
    OutputFormat format = OutputFormat::Bmp;
    int quality = 90;
    bool strict = false;  // a picture whose reading met a warning fails, unwritten
};

// A picture converted: its size, and what its reading met and made good (the cause of damaged
// or cut-short data, filled in as the window fills it), empty when nothing.
struct Converted {
    int width = 0;
    int height = 0;
    std::string warning;
};

// The screen depth the command reads pictures for: the window's on a 24-bit display.
inline constexpr int kBatchScreenBitsPerPixel = 24;

// Converts the job's picture on the processors it may use; a colour JPEG going to a bitmap
// file is streamed. Raises the toolkit's exceptions with the window's messages, BatchStopped
// when `stop` is set part way, and, under `strict`, WarningRefused for a picture whose reading
// met a warning; the output is then left as it was.
Converted ConvertFile(const BatchJob& job, const ConvertSettings& settings, JpegProcessors processors,
                      const std::atomic<bool>& stop);
