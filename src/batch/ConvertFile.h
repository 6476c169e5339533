#pragma once
// One picture through the command: read it (bitmaps and JPEG files as the window reads them,
// on a screen of 24 bits), tone it, and write the result in the output format, the bitmap
// format writing what the window saves.
#include "BatchJobs.h"
#include "ColourRule.h"
#include "FileWriters.h"
#include "ImageFormat.h"
#include "Tints.h"

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>

struct ConvertSettings {
    TintTable table{};
    ImageFormat format = ImageFormat::Bmp;
    std::optional<int> quality;  // JPEG's and lossy WebP's
    bool autoOrient = false;     // turn pictures upright as their orientation says
    bool strip = false;          // write no colour profile, EXIF, XMP or resolution
    bool strict = false;         // a picture whose reading met a warning fails, unwritten
    bool keepLuminance = false;  // JPEG to JPEG: the luminance coefficients kept, the chroma `tint`
    Tint tint;
};

// A picture converted: its size, whether it carries an orientation, and what its reading met
// and made good (the cause of damaged or cut-short data), empty when nothing.
struct ConvertedPicture {
    int width = 0;
    int height = 0;
    bool oriented = false;  // the picture carries an orientation other than 1
    std::string warning;
};

// The command's outputs are flushed to the disk only when they replace a file: a new output
// has nothing to lose, and a folder of them would otherwise wait for the disk file by file.
inline constexpr FlushPolicy kBatchFlush = FlushPolicy::WhenReplacing;

// The processors a picture may use: its own thread only (other pictures wait for the rest), or
// those to spare as well.
enum class Processors { One, Spare };

// Thrown when a run is stopped (Ctrl-C) before a picture is done; its output is left as it was.
struct BatchStopped {};

// Thrown under --strict for a picture whose reading met a warning, with the warning's cause as
// its message; its output is left as it was.
class WarningRefused : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Converts the job's picture, streaming its rows from the reader through the toning to the
// writer where the formats allow; the output is written only inside the job's output folder
// when it has one. Raises the readers' and writers' errors, BatchStopped when `stop` is set
// part way, and, under `strict`, WarningRefused for a picture whose reading met a warning; the
// output is then left as it was.
ConvertedPicture ConvertFile(const BatchJob& job, const ConvertSettings& settings, Processors processors,
                             const std::atomic<bool>& stop);
