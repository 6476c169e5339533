#pragma once
// One picture through the command: read it (bitmaps and JPEG files as the window reads them,
// on a screen of 24 bits), tone it, and write the result in the output format, the bitmap
// format writing what the window saves.
#include "BatchJobs.h"
#include "ColourRule.h"
#include "FileWriters.h"
#include "ImageFormat.h"
#include "StopRequest.h"
#include "Tints.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct ConvertSettings {
    TintTable table{};
    ImageFormat format = ImageFormat::Bmp;
    std::optional<int> quality;  // JPEG's and lossy WebP's
    bool autoOrient = false;     // turn pictures upright as their orientation says
    bool strip = false;          // write no colour profile, EXIF, XMP or resolution
    bool strict = false;         // a picture whose reading met a warning fails, unwritten
    bool keepLuminance = false;  // JPEG to JPEG: the luminance coefficients kept, the chroma `tint`
    Tint tint{};                 // the tint of --keep-luminance
};

// A picture converted: its size, whether it carries an orientation, whether its alpha was
// dropped, what its reading met and made good (the cause of damaged or cut-short data) or left
// out (metadata beyond kMetadataItemBound), empty when nothing, and what its output left out of
// the metadata.
struct ConvertedPicture {
    int width = 0;
    int height = 0;
    bool oriented = false;      // the picture carries an orientation other than 1
    bool alphaDropped = false;  // the picture has alpha and the output format holds none
    std::string warning;
    std::vector<const char*> metadataLeftOut;  // imageio's texts (FailureTexts.h), in English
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
// when it has one, beneath `outputFolder` (-d's, opened once for the run) when that is given.
// The picture's metadata is read only when the output keeps it. Raises the readers' and writers'
// errors, BatchStopped when `stop` is set part way (whatever failed once it was set: a wait on a
// standard stream or an encoding given up), and, under `strict`, WarningRefused for a picture
// whose reading met a warning; the output is then left as it was.
ConvertedPicture ConvertFile(const BatchJob& job, const std::shared_ptr<const OutputFolder>& outputFolder,
                             const ConvertSettings& settings, Processors processors, const StopRequest& stop);
