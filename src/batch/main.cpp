// tintara-batch: Tintara's monotone for whole folders, from the command line.
#include "BatchJobs.h"
#include "BatchRun.h"
#include "CommandLine.h"
#include "FailureText.h"
#include "ImageFormat.h"
#include "LutFiles.h"
#include "Format.h"
#include "MatchReference.h"
#include "Picture.h"
#include "QuotedName.h"
#include "Registry.h"
#include "StandardStreams.h"
#include "StepWedge.h"
#include "StopRequest.h"
#include "StoredTint.h"
#include "TintMatch.h"
#include "TintMeasure.h"
#include "Translation.h"

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

// Set by Ctrl-C (or a termination request): the workers stop at their next step, or as soon as
// a wait on a standard stream wakes, and remove what they were writing.
StopRequest gStop;

// A reader that goes away (`| head`) ends the messages, not the conversions: with SIGPIPE
// ignored, writing to the closed stream only fails.
void InstallSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = [](int) { gStop.Set(); };
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

void Report(const std::string& text) { std::fprintf(stderr, "tintara-batch: %s\n", text.c_str()); }

std::string Steps(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void PrintLine(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// A split tone's ends as the options that give it, printed so that they can be pasted.
ToneCurve SplitTone(const std::string& reference, Tint shadows, Tint highlights)
{
    const std::string options = "--shadows " + TintText(shadows) + " --highlights " + TintText(highlights);
    PrintLine(options);
    Report(Format(Tr("%s is a split tone, its chroma moving with the luminance: measured as %s, at balance 0, as a "
                     "picture does not tell its balance"),
                  {QuotedName(reference), options}));
    return {shadows, highlights};
}

// The tones of a reference that is no exact monotone, measured from its mid-tones' chroma: one
// tint, or a split tone's two ends; nothing when it spreads beyond a monotone's, said beside the
// nearest tint of its colours.
std::optional<ToneCurve> MeasuredTones(const std::string& reference, const TBitmap& picture, Tint nearest, bool verbose)
{
    const std::optional<TintMeasure> m = MeasureTint(picture);
    if (!m) {
        Report(Format(Tr("%s: the tint cannot be told: too few of its pixels are mid-tones that its tint leaves unclamped"),
                      {QuotedName(reference)}));
        return std::nullopt;
    }
    if (m->shadows)
        return SplitTone(reference, *m->shadows, *m->highlights);
    if (m->spread > kMonotoneSpread) {
        Report(Format(Tr("%s is not a monotone of one tint: %d of its %d pixels fit the nearest, %s"),
                      {QuotedName(reference), std::to_string(PixelsOfTint(picture, nearest)),
                       std::to_string(int64_t(picture.Width()) * picture.Height()), TintText(nearest)}));
        Report(Format(Tr("%s: the chroma of its mid-tones spreads %s steps around %s; a monotone's spreads %s at most"),
                      {QuotedName(reference), Steps(m->spread), TintText(m->tint), Steps(kMonotoneSpread)}));
        return std::nullopt;
    }
    PrintLine(TintText(m->tint));
    Report(Format(Tr("tint %s measured from --match %s: its chroma spreads %s steps around it; %d of the %d pixels "
                     "measured lie within one step of it"),
                  {TintText(m->tint), QuotedName(reference), Steps(m->spread), std::to_string(m->within),
                   std::to_string(m->measured)}));
    if (verbose)
        Report(Format(Tr("measured: the median chroma %s,%s of the %d of %d pixels with a luminance from %d to %d and "
                         "every channel more than %d from 0 and 255 (and so in the tint)"),
                      {Steps(m->cb), Steps(m->cr), std::to_string(m->measured),
                       std::to_string(int64_t(picture.Width()) * picture.Height()), std::to_string(kMidToneLow),
                       std::to_string(kMidToneHigh), std::to_string(kClampMargin - 1)}));
    return OneTint(m->tint);
}

// The tones of --match's reference, printed as CB,CR or as a split tone's options: exactly the
// tint whose monotone it is, or else measured; nothing when the reference is no monotone.
std::optional<ToneCurve> MatchTones(const BatchOptions& options)
{
    const std::string& reference = *options.matchReference;
    const TBitmap picture = ReadReference(reference, options.matchRegion);
    const TintEstimate estimate = EstimateTint(picture);
    switch (estimate.kind) {
    case TintEstimate::Kind::Ambiguous:
        Report(Format(Tr("%s: the tint cannot be told: %d tints give every colour of it (too few of its pixels "
                         "escape clamping)"),
                      {QuotedName(reference), std::to_string(estimate.candidates.size())}));
        return std::nullopt;
    case TintEstimate::Kind::Unknown:
        Report(Format(Tr("%s: the tint cannot be told: every pixel has a channel at 0 or 255"), {QuotedName(reference)}));
        return std::nullopt;
    case TintEstimate::Kind::Nearest:
        return MeasuredTones(reference, picture, estimate.tint, options.verbose);
    case TintEstimate::Kind::Exact:
        break;
    }
    PrintLine(TintText(estimate.tint));
    if (options.verbose)
        Report(Format(Tr("tint %s from --match %s: %d of %d pixels fit it exactly"),
                      {TintText(estimate.tint), QuotedName(reference), std::to_string(PixelsOfTint(picture, estimate.tint)),
                       std::to_string(int64_t(picture.Width()) * picture.Height())}));
    return OneTint(estimate.tint);
}

// A split tone --match found, taken as --shadows and --highlights would be; false, said in a
// line, when the options need one tint.
bool TookSplitTone(const ToneCurve& split, BatchOptions& options)
{
    const std::string reference = QuotedName(*options.matchReference);
    if (options.keepLuminance || !options.ringAround.empty()) {
        Report(Format(Tr("%s needs one tint, and --match %s found a split tone; nothing was written"),
                      {options.keepLuminance ? "--keep-luminance" : "--ring-around", reference}));
        return false;
    }
    options.shadows = split.shadows;
    options.highlights = split.highlights;
    return true;
}

// The run's tones in words for a file's title and -v: the tint, or the split tone, and the
// neutral ends.
std::string TonesText(const BatchOptions& options, Tint tint)
{
    std::string text = options.shadows || options.highlights
                           ? "shadows " + TintText(options.shadows.value_or(Tint{})) + ", highlights " +
                                 TintText(options.highlights.value_or(Tint{})) + ", balance " +
                                 std::to_string(options.balance)
                           : TintText(tint);
    if (options.neutralEnds > 0)
        text += ", neutral ends " + std::to_string(options.neutralEnds);
    return text;
}

// --export-lut: the run's tones as a lookup table; a failure is said in one line.
bool ExportLut(const BatchOptions& options, const TintTable& table, const std::string& tones)
{
    try {
        if (options.lutKind == LutKind::Cube)
            WriteCubeLut(options.exportLut, table, options.lutSize.value_or(kDefaultCubeSize), "Tintara " + tones);
        else
            WriteHaldClut(options.exportLut, *FormatForExtension(FileExtension(options.exportLut)), table);
    } catch (const std::exception& e) {
        Report(FailureText(e, {options.exportLut, options.exportLut, {}}));
        return false;
    }
    if (options.verbose)
        Report(Format(Tr("tones %s written as a lookup table to %s"), {tones, QuotedName(options.exportLut)}));
    return true;
}

// The tint given on the command line, or else the one the window stored, said with -v.
std::optional<Tint> GivenTint(const BatchOptions& options)
{
    if (options.tint) {
        if (options.verbose && options.sample)
            Report(Format(Tr("tint %s from the sample %s"), {TintText(*options.tint), *options.sample}));
        else if (options.verbose)
            Report(Format(Tr("tint %s from the command line"), {TintText(*options.tint)}));
        return options.tint;
    }
    const std::optional<Tint> stored = ReadStoredTint();
    if (stored && options.verbose)
        Report(Format(Tr("tint %s from the stored settings in %s"), {TintText(*stored), QuotedName(TRegistry::FileName())}));
    return stored;
}

std::string SkipReason(SkippedFile::Reason reason)
{
    switch (reason) {
    case SkippedFile::Reason::NoPictureExtension: return Tr("skipped (no picture extension): %s");
    case SkippedFile::Reason::OwnOutput: return Tr("skipped (an output of this command): %s");
    case SkippedFile::Reason::OutputExists: return Tr("skipped (its output exists): %s");
    }
    return {};
}

// --dry-run: each input and the output it would write, on standard output.
void PrintPlan(const BatchJobs& planned)
{
    for (const BatchJob& job : planned.jobs)
        std::printf("%s -> %s\n", QuotedName(job.input).c_str(), QuotedName(job.output).c_str());
    std::fflush(stdout);
}

// With -v: the split tone of the command line.
void SaySplitTone(const BatchOptions& options)
{
    if (options.verbose)
        Report(Format(Tr("split tone %s in the shadows, %s in the highlights, balance %d, from the command line"),
                      {TintText(options.shadows.value_or(Tint{})), TintText(options.highlights.value_or(Tint{})),
                       std::to_string(options.balance)}));
}

// The table a run tones with: the one tint's, or its curve's when the options ask for one (a
// split tone has no one tint).
TintTable TableOf(const BatchOptions& options, Tint tint)
{
    return FollowsLuminance(options) ? BuildToneTable(CurveOf(options, tint)) : BuildTintTable(tint.Cb, tint.Cr);
}

// --wedge: the step wedge in the run's tones; a failure is said in one line.
bool WroteWedge(const std::string& path, const TintTable& table)
{
    try {
        WriteWedge(path, *SheetFormatFor(path), table);
        return true;
    } catch (const std::exception& e) {
        Report(FailureText(e, {"", path, ""}));
        return false;
    }
}

// --ring-around: the sheet of the picture; a failure is said in one line.
bool WroteRingAround(const std::string& input, const BatchOptions& options, Tint tint)
{
    try {
        std::optional<StandardInputCopy> standardInput;
        if (input == kStandardStream)
            standardInput.emplace(gStop.Wake());
        WriteRingAround(standardInput ? standardInput->Path() : input, options.ringAround,
                        *SheetFormatFor(options.ringAround), {tint, options.grid, options.step, options.neutralEnds});
        return true;
    } catch (const std::exception& e) {
        Report(FailureText(e, {input, options.ringAround, ""}));
        return false;
    }
}

int Run(BatchOptions options)
{
    std::optional<Tint> tint;
    if (options.shadows || options.highlights)
        SaySplitTone(options);
    else if (!options.matchReference && !(tint = GivenTint(options))) {
        Report(Tr("no tint: Tintara has stored none; give -t CB,CR, -s NAME or --match REF"));
        return 2;
    }
    BatchJobs planned;
    try {
        RefuseTerminalOutput(options);
        planned = PlanJobs(options);
        if (!options.ringAround.empty() && planned.jobs.size() != 1)
            throw RefusedCommand(Tr("--ring-around makes the sheet of one picture: give one picture file"));
    } catch (const RefusedCommand& e) {
        Report(e.what() + std::string(Tr("; nothing was written")));
        return 2;
    }
    if (options.verbose)
        for (const SkippedFile& file : planned.skipped)
            Report(Format(SkipReason(file.reason), {QuotedName(file.path)}));
    if (options.dryRun) {
        PrintPlan(planned);
        return 0;
    }
    if (options.matchReference) {
        std::optional<ToneCurve> matched;
        try {
            matched = MatchTones(options);
        } catch (const RegionOutside& e) {
            Report(QuotedName(*options.matchReference) + ": " + e.what());
        } catch (const std::exception& e) {
            Report(ReadFailureText(e, *options.matchReference));
        }
        if (!matched)
            return 1;
        if (matched->shadows == matched->highlights)
            tint = matched->shadows;
        else if (!TookSplitTone(*matched, options))
            return 2;
    }
    const TintTable table = TableOf(options, tint.value_or(Tint{}));
    if (!options.wedge.empty() && !WroteWedge(options.wedge, table))
        return 1;
    if (!options.exportLut.empty() && !ExportLut(options, table, TonesText(options, tint.value_or(Tint{}))))
        return 1;
    if (options.inputs.empty())
        return 0;  // the tint, its wedge or its table was all that was asked for
    if (!options.ringAround.empty()) {
        if (!WroteRingAround(planned.jobs.front().input, options, *tint))
            return 1;
        if (options.outputFile.empty() && options.outputFolder.empty())
            return 0;  // the sheet instead of the toned picture
    }
    RunSettings settings;
    settings.convert = {table, options.format, options.quality, options.autoOrient, options.strip, options.strict,
                        options.keepLuminance, tint.value_or(Tint{})};
    settings.jobs = options.jobs > 0 ? options.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    settings.quiet = options.quiet;
    settings.verbose = options.verbose;
    return RunJobs(planned, settings, gStop);
}

}  // namespace

int main(int argc, char** argv)
{
    HoldStandardDescriptors();
    StartTranslations();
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
