// tintara-batch: Tintara's monotone for whole folders, from the command line.
#include "BatchJobs.h"
#include "BatchRun.h"
#include "CommandLine.h"
#include "PicturePipeline.h"
#include "QuotedName.h"
#include "StoredTint.h"
#include "TintMatch.h"

#include <signal.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

// The screen depth --match reads its reference for: the window's on a 24-bit display.
constexpr int kBatchScreenBitsPerPixel = 24;

// Set by Ctrl-C (or a termination request): the workers stop at their next step and remove
// what they were writing.
std::atomic<bool> gStop = false;
static_assert(std::atomic<bool>::is_always_lock_free);

// A reader that goes away (`| head`) ends the messages, not the conversions: with SIGPIPE
// ignored, writing to the closed stream only fails.
void InstallSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = [](int) { gStop = true; };
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

void Report(const std::string& text) { std::fprintf(stderr, "tintara-batch: %s\n", text.c_str()); }

// The tint of --match's reference, printed as CB,CR; nothing when it cannot be told.
std::optional<Tint> MatchTint(const std::string& reference, bool verbose)
{
    TBitmap picture = BitmapOf(ReadPicture(reference, kBatchScreenBitsPerPixel));
    picture.SetBitsPerPixel(24);
    const TintEstimate estimate = EstimateTint(picture);
    switch (estimate.kind) {
    case TintEstimate::Kind::Ambiguous:
        Report(QuotedName(reference) + ": the tint cannot be told: " + std::to_string(estimate.candidates.size()) +
               " tints give every colour of it (too few of its pixels escape clamping)");
        return std::nullopt;
    case TintEstimate::Kind::Unknown:
        Report(QuotedName(reference) + ": the tint cannot be told: every pixel has a channel at 0 or 255");
        return std::nullopt;
    case TintEstimate::Kind::Nearest:
        if (verbose)
            Report(QuotedName(reference) + ": no tint gives this picture exactly; this is the nearest");
        break;
    case TintEstimate::Kind::Exact:
        break;
    }
    std::printf("%d,%d\n", estimate.tint.Cb, estimate.tint.Cr);
    std::fflush(stdout);
    return estimate.tint;
}

int Run(const BatchOptions& options)
{
    std::optional<Tint> tint = options.tint;
    if (!tint && !options.matchReference && !(tint = ReadStoredTint())) {
        Report("no tint: Tintara has stored none; give -t CB,CR, -s NAME or --match REF");
        return 2;
    }
    BatchJobs planned;
    try {
        planned = PlanJobs(options);
    } catch (const RefusedCommand& e) {
        Report(std::string(e.what()) + "; nothing was written");
        return 2;
    }
    if (options.verbose)
        for (const std::string& file : planned.skipped)
            Report("skipped (no picture extension): " + QuotedName(file));
    if (options.matchReference) {
        try {
            tint = MatchTint(*options.matchReference, options.verbose);
        } catch (const std::exception& e) {
            Report(QuotedName(*options.matchReference) + ": " + WithNameQuoted(e.what(), {*options.matchReference}));
        }
        if (!tint)
            return 1;
        if (options.inputs.empty())
            return 0;  // the tint was all that was asked for
    }
    RunSettings settings;
    settings.convert = {BuildTintTable(tint->Cb, tint->Cr), options.format, options.quality,
                        options.autoOrient, options.strip, options.strict};
    settings.jobs = options.jobs > 0 ? options.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    settings.quiet = options.quiet;
    settings.verbose = options.verbose;
    return RunJobs(planned, settings, gStop);
}

}  // namespace

int main(int argc, char** argv)
{
    // File names are quoted by the characters the user's locale prints, as GNU tools quote them.
    std::setlocale(LC_CTYPE, "");
    const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
    if (!parsed.options) {
        std::fputs(parsed.text.c_str(), parsed.exitStatus == 0 ? stdout : stderr);
        return parsed.exitStatus;
    }
    InstallSignalHandlers();
    try {
        return Run(*parsed.options);
    } catch (const std::filesystem::filesystem_error& e) {
        Report(QuotedName(e.path1().string()) + ": " + e.code().message());
        return 1;
    }
}
