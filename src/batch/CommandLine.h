#pragma once
// The command line of tintara-batch: what it asks for, read with CLI11. Nothing here touches a
// file; a bad command line is reported before any work starts.
#include "ImageFormat.h"
#include "Tints.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct BatchOptions {
    std::optional<Tint> tint;                   // -t or -s
    std::optional<std::string> matchReference;  // --match
    std::string outputFile;                     // -o
    std::string outputFolder;                   // -d
    bool recursive = false;                     // -r
    ImageFormat format = ImageFormat::Bmp;      // -f, or the extension of -o
    std::optional<int> quality;                 // --quality: JPEG's (90 without it), lossy WebP's
    bool autoOrient = false;                    // --auto-orient
    bool strip = false;                         // --strip
    int jobs = 0;                               // -j; 0 for the number of processors
    bool quiet = false;                         // -q
    bool verbose = false;                       // -v
    bool strict = false;                        // --strict
    std::vector<std::string> inputs;
};

// The parse's outcome: options to run with, or the text to print and the exit status to end
// with (0 for --help and --version, on standard output; 2 for a bad command line, on standard
// error).
struct ParsedCommandLine {
    std::optional<BatchOptions> options;
    int exitStatus = 0;
    std::string text;
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

// "CB,CR" as typed, each an integer in the window's range (Cb -128..127, Cr -127..128); nothing
// for any other text.
std::optional<Tint> ParseTint(std::string_view text);

// A sample by its English name (suntan, bw, sepia) or the window's own text for it.
std::optional<Tint> SampleNamed(std::string_view name);
