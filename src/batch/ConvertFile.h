#pragma once
// One picture through the window's road: read it as the window reads it (on a screen of 24
// bits), tone it, write the result as the window saves it, or as a JPEG file.
#include "BatchJobs.h"
#include "ColourRule.h"
#include "CommandLine.h"
#include "StreamedJpeg.h"

#include <atomic>

struct ConvertSettings {
    TintTable table{};
    OutputFormat format = OutputFormat::Bmp;
    int quality = 90;
};

struct ConvertedSize {
    int width = 0;
    int height = 0;
};

// The screen depth the command reads pictures for: the window's on a 24-bit display.
inline constexpr int kBatchScreenBitsPerPixel = 24;

// Converts the job's picture on the processors it may use; a colour JPEG going to a bitmap
// file is streamed. Raises the toolkit's exceptions with the window's messages, and BatchStopped
// when `stop` is set part way; the output is then left as it was.
ConvertedSize ConvertFile(const BatchJob& job, const ConvertSettings& settings, JpegProcessors processors,
                          const std::atomic<bool>& stop);
