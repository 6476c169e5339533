#pragma once
// The command line of tintara-batch: what it asks for, read with CLI11. Nothing here writes a
// file (only -d's folder is looked at); a bad command line is reported before any work starts.
#include "ImageFormat.h"
#include "LutFiles.h"
#include "MatchReference.h"
#include "RingAround.h"
#include "SheetFile.h"
#include "Tints.h"
#include "ToneCurve.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// "-" for an input is standard input, and for -o standard output.
inline constexpr std::string_view kStandardStream = "-";

struct BatchOptions {
    std::optional<Tint> tint;                   // -t or -s
    std::optional<std::string> sample;          // -s, the sample's name as typed
    std::optional<std::string> matchReference;  // --match
    std::optional<Tint> shadows, highlights;    // --shadows, --highlights (the other end neutral)
    std::optional<std::string> shadowsSample, highlightsSample;  // their samples' names as typed
    int balance = 0;                            // --balance
    int neutralEnds = 0;                        // --neutral-ends[=N]; 0 for none
    std::string wedge;                          // --wedge: a step wedge's file
    std::string ringAround;                     // --ring-around: the sheet's file
    int grid = kRingAroundGridDefault;          // --grid
    int step = kRingAroundStepDefault;          // --step
    std::optional<PictureRegion> matchRegion;   // --match-region
    std::string exportLut;                      // --export-lut
    LutKind lutKind = LutKind::Cube;            // the kind its extension names
    std::optional<int> lutSize;                 // --lut-size
    std::string outputFile;                     // -o, kStandardStream for standard output
    std::string outputFolder;                   // -d
    bool recursive = false;                     // -r
    ImageFormat format = ImageFormat::Bmp;      // -f, or the extension of -o
    std::optional<int> quality;                 // --quality: JPEG's (90 without it), lossy WebP's
    bool autoOrient = false;                    // --auto-orient
    bool strip = false;                         // --strip
    bool keepLuminance = false;                 // --keep-luminance
    int jobs = 0;                               // -j; 0 for the number of processors
    bool noClobber = false;                     // -n, --no-clobber
    bool dryRun = false;                        // --dry-run
    bool quiet = false;                         // -q
    bool verbose = false;                       // -v
    bool strict = false;                        // --strict
    std::vector<std::string> inputs;            // kStandardStream for standard input
};

// The parse's outcome: options to run with, or the text to print and the exit status to end
// with (0 for --help and --version, on standard output; 2 for a bad command line, on standard
// error).
struct ParsedCommandLine {
    std::optional<BatchOptions> options;
    int exitStatus = 0;
    std::string text;
};

// The most pictures -j converts at once.
inline constexpr int kMaxJobs = 1024;

// Reads the command line; its messages and help are in the user's language (Translation.h).
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

// "CB,CR" as typed, each an integer in the window's range (Cb -128..127, Cr -127..128); nothing
// for any other text.
std::optional<Tint> ParseTint(std::string_view text);

// "CB,CR" as ParseTint reads it, or a sample's name as SampleNamed reads it.
std::optional<Tint> TintOrSample(std::string_view text);

// The curve a run tones with: the split tone of --shadows and --highlights, or else `tint`
// everywhere, each with the options' balance and neutral ends.
ToneCurve CurveOf(const BatchOptions& options, Tint tint);

// Whether the options ask for more than one tint everywhere (a split tone or neutral ends).
bool FollowsLuminance(const BatchOptions& options);

// A sample by its English name (in any case) or the window's own text for it (both in
// kSampleTints).
std::optional<Tint> SampleNamed(std::string_view name);

// The samples' English names, in the window's order.
std::vector<std::string> SampleNames();
