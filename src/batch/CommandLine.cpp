/*
 * Declares the batch command's options on a CLI11 app, parses argv into BatchOptions, and then
 * checks what the options mean together. CLI11 validators check each value on its own first.
 * Values that need reading (tints, sample names, format, region, split-tone ends) are held as
 * strings in OptionTexts, and Interpret turns them into values after parsing. ParseCommandLine
 * turns help, version and every parse or validation error into text and an exit status of 0 or 2,
 * with no options. The tint helpers after the anonymous namespace read tints, samples and tone
 * curves from the same options.
 */
#include "CommandLine.h"

#include "CommandHelp.h"
#include "Format.h"
#include "Picture.h"
#include "PictureRows.h"
#include "QuotedName.h"
#include "Translation.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

namespace {

constexpr const char* kOutputFormats[] = {"bmp", "jpeg", "jpg", "png", "tiff", "webp"};

// from_chars takes a leading minus but no plus sign or spaces. The whole text must be read, so
// "5x" and "" give nothing, and a value out of int's range fails through the error code.
std::optional<int> Integer(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || text.empty())
        return std::nullopt;
    return value;
}

std::string TintRange()
{
    return Format(Tr("Cb %d..%d, Cr %d..%d"),
                  {std::to_string(kCbMin), std::to_string(kCbMax), std::to_string(kCrMin), std::to_string(kCrMax)});
}

std::string SampleList()
{
    std::string names;
    for (size_t i = 0; i < kSampleTints.size(); ++i)
        names += std::string(i ? ", " : "") + kSampleTints[i].englishName + " (" + kSampleTints[i].name + ")";
    return names;
}

// " (did you mean NAME?)" for the name nearest to a mistyped one, or nothing.
std::string Suggestion(std::string_view typed, const std::vector<std::string>& names)
{
    const std::optional<std::string> nearest = NearestName(typed, names);
    // Empty when no name is near enough, so the message then ends without a question.
    return nearest ? Format(Tr("; did you mean %s?"), {*nearest}) : "";
}

// Format and sample names are typed in any case.
std::string Lowercase(std::string text)
{
    // Each byte goes through unsigned char, so bytes above 127 never reach tolower as negative
    // values.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// An option given an empty value ('') is a mistake, never the option left out.
CLI::Validator NotEmpty()
{
    // CLI11 takes an empty returned string as valid and any other string as the error message.
    return CLI::Validator([](const std::string& value) { return value.empty() ? Tr("the value is empty") : ""; }, "");
}

// A whole number from `low` to `high`, with a message that says so in one line.
CLI::Validator IntegerIn(int low, int high)
{
    return CLI::Validator(
        [low, high](const std::string& value) -> std::string {
            // Integer refuses "5.0" or " 5", so only plain digits with an optional minus pass.
            const std::optional<int> number = Integer(value);
            if (number && *number >= low && *number <= high)
                return {};
            return Format(Tr("'%s' is not a whole number from %d to %d"), {value, std::to_string(low), std::to_string(high)});
        },
        "");
}

CLI::Validator OneOf(const std::vector<std::string>& names)
{
    return CLI::Validator(
        [names](const std::string& value) -> std::string {
            if (std::ranges::find(names, value) != names.end())
                return {};
            std::string list;
            for (const std::string& name : names)
                list += (list.empty() ? "" : ", ") + name;
            // E.g. 'pgn' is refused with the whole list and "; did you mean png?", since its 2
            // edits are within the 2 allowed for three letters.
            return Format(Tr("'%s' is none of %s"), {value, list}) + Suggestion(value, names);
        },
        "");
}

// The texts of options whose values are read in Interpret.
struct OptionTexts {
    // Kept as text because each needs reading beyond one check: a tint as CB,CR or a sample's
    // name, the format as an ImageFormat, the region as four numbers.
    std::string tint, sample, format, region, shadows, highlights;
};

void AddToning(CLI::App& app, BatchOptions& o, OptionTexts& texts)
{
    app.add_option("--shadows", texts.shadows, Tr("split tone: the tint of the darkest level, as CB,CR or a sample's name"))
        ->type_name("CB,CR")
        ->check(NotEmpty());
    app.add_option("--highlights", texts.highlights,
                   Tr("split tone: the tint of the lightest level, as CB,CR or a sample's name (an end not given "
                      "is neutral, 0,0)"))
        ->type_name("CB,CR")
        ->check(NotEmpty());
    app.add_option("--balance", o.balance,
                   Format(Tr("where the split tone's two tints meet: %d (the darkest) to %d (the lightest), 0 halfway"),
                          {std::to_string(kBalanceMin), std::to_string(kBalanceMax)}))
        ->type_name("N")
        ->check(IntegerIn(kBalanceMin, kBalanceMax));
    // The number in braces is what a bare --neutral-ends gives; --neutral-ends=N sets N, checked
    // from 1 to kNeutralEndsMax. RefuseFlagValues lets this flag's =N through.
    app.add_flag("--neutral-ends{" + std::to_string(kNeutralEndsDefault) + "}", o.neutralEnds,
                 Format(Tr("the chroma fades to none over the N darkest and N lightest levels (default %d), so "
                           "black and white stay neutral"),
                        {std::to_string(kNeutralEndsDefault)}))
        ->type_name("[=N]")
        ->check(IntegerIn(1, kNeutralEndsMax));
    app.add_option("--ring-around", o.ringAround,
                   Tr("write a ring-around sheet of the one picture to SHEET (png, tif, jpg or pdf): a grid of cells "
                      "toned around the tint; the toned picture too only with -o or -d"))
        ->type_name(Tr("SHEET"))
        ->check(NotEmpty());
    app.add_option("--grid", o.grid,
                   Format(Tr("the sheet's cells across and down, odd, 3..%d (default %d)"),
                          {std::to_string(kRingAroundGridMax), std::to_string(kRingAroundGridDefault)}))
        ->type_name("N")
        ->check(IntegerIn(3, kRingAroundGridMax));
    app.add_option("--step", o.step,
                   Format(Tr("the tint's step from cell to cell, in Cb across and Cr down, 1..%d (default %d)"),
                          {std::to_string(kRingAroundStepMax), std::to_string(kRingAroundStepDefault)}))
        ->type_name("S")
        ->check(IntegerIn(1, kRingAroundStepMax));
    app.add_option("--wedge", o.wedge,
                   Tr("write a step wedge of 21 luminances in the tint to FILE (png, tif or pdf); no picture is needed"))
        ->type_name(Tr("FILE"))
        ->check(NotEmpty());
}

// A sheet's file whose extension names one of the formats it is written in.
void RefuseSheetFormat(const char* option, const std::string& path, std::initializer_list<SheetFormat> formats,
                       const char* names)
{
    // An extension that SheetFormatFor does not know is refused just like a known one that is not
    // in `formats`.
    const std::optional<SheetFormat> format = SheetFormatFor(path);
    if (!format || std::ranges::find(formats, *format) == formats.end())
        throw CLI::ValidationError(option, Format(Tr("the extension of %s names no format it is written in (%s)"),
                                                  {QuotedName(path), names}));
}

void AddOptions(CLI::App& app, BatchOptions& o, OptionTexts& texts)
{
    app.add_option("-t,--tint", texts.tint, Format(Tr("the tint as CB,CR: %s"), {TintRange()}))
        ->type_name("CB,CR")
        ->check(NotEmpty());
    app.add_option("-s,--sample", texts.sample, Format(Tr("one of the window's samples: %s"), {SampleList()}))
        ->type_name(Tr("NAME"))
        ->check(NotEmpty());
    app.add_option("--match", o.matchReference,
                   Tr("tell the tint of a monotone picture; print it as CB,CR and apply it to the files given"))
        ->type_name(Tr("REF"))
        ->check(NotEmpty());
    app.add_option("--match-region", texts.region,
                   Tr("measure only this part of --match's picture: its corner and size in pixels, in the rows "
                      "as stored"))
        ->type_name("X,Y,W,H")
        ->check(NotEmpty())
        ->needs("--match");
    app.add_option("--export-lut", o.exportLut,
                   Tr("write the tint as a colour lookup table for other programs: FILE.cube a 3D LUT, FILE.png or "
                      "FILE.tif a Hald CLUT of level 16 (exact for 8-bit pictures)"))
        ->type_name(Tr("FILE"))
        ->check(NotEmpty());
    app.add_option("--lut-size", o.lutSize,
                   Format(Tr("the points a side of a .cube file, %d..%d (default %d)"),
                          {std::to_string(kLeastCubeSize), std::to_string(kMostCubeSize), std::to_string(kDefaultCubeSize)}))
        ->type_name("N")
        ->check(IntegerIn(kLeastCubeSize, kMostCubeSize))
        ->needs("--export-lut");
    app.add_option("-o,--output", o.outputFile, Tr("write the one input's result to FILE (- for standard output)"))
        ->type_name(Tr("FILE"))
        ->check(NotEmpty());
    app.add_option("-d,--output-folder", o.outputFolder, Tr("write the results into FOLDER, named after each input"))
        ->type_name(Tr("FOLDER"))
        ->check(NotEmpty());
    app.add_flag("-r,--recursive", o.recursive, Tr("descend into folders (with -d, their sub-folders are mirrored)"));
    app.add_option("-f,--format", texts.format,
                   Tr("output format: bmp (the window's bytes, the default), jpeg or jpg, png, tiff, webp; "
                      "without it, the extension of -o"))
        ->type_name(Tr("FORMAT"))
        ->transform(Lowercase)
        ->check(OneOf({std::begin(kOutputFormats), std::end(kOutputFormats)}));
    app.add_option("--quality", o.quality,
                   Format(Tr("JPEG quality, 1..100 (default %d); WebP is lossy at this quality, lossless without it"),
                          {std::to_string(DefaultJpegQuality)}))
        ->type_name("Q")
        ->check(IntegerIn(1, 100));
    app.add_flag("--auto-orient", o.autoOrient,
                 Tr("turn pictures upright as their EXIF orientation says (by default their rows are kept as "
                    "stored, as the window keeps them)"));
    app.add_flag("--keep-luminance", o.keepLuminance,
                 Tr("JPEG to JPEG: keep the file's luminance coefficients as they are (no second quantisation) "
                    "and make its chroma the tint"));
    app.add_flag("--strip", o.strip, Tr("write no colour profile, EXIF, XMP or resolution into the outputs"));
    // IntegerIn also refuses 0 and negatives, so a given -j is at least 1.
    app.add_option("-j,--jobs", o.jobs, Tr("pictures converted at once (default: the number of processors)"))
        ->type_name("N")
        ->check(IntegerIn(1, kMaxJobs));
    app.add_flag("-n,--no-clobber", o.noClobber, Tr("keep outputs that exist; their inputs are skipped"));
    app.add_flag("--dry-run", o.dryRun, Tr("print each input and the output it would write; convert nothing"));
    app.add_flag("-q,--quiet", o.quiet, Tr("quiet: no progress and no closing summary"));
    app.add_flag("-v,--verbose", o.verbose,
                 Tr("one line a file: name, size and time; where the tint came from; and the files skipped"));
    app.add_flag("--strict", o.strict,
                 Tr("a picture whose data is damaged or cut short fails and is not written (without it, it is "
                    "written as the window shows it, with a warning)"));
    app.add_option("inputs", o.inputs)->type_name(Tr("FILE|FOLDER"));
}

// The format -f names, or else the one the extension of -o names; bitmaps without either.
// An -o whose extension names another format than -f is refused: its bytes would belie its
// name.
ImageFormat OutputFormatOf(const std::string& format, const std::string& outputFile)
{
    // Standard output has no extension here, so -o - without -f writes a bitmap.
    const std::string extension = outputFile == kStandardStream ? "" : FileExtension(outputFile);
    const std::optional<ImageFormat> named = FormatForExtension(extension);
    if (!format.empty()) {
        const ImageFormat given = *FormatForExtension(format);
        // E.g. -f png -o a.jpg is refused, while -f png -o a (no extension) writes PNG into a.
        if (named && *named != given)
            throw CLI::ValidationError(Format(Tr("-f %s and the extension of %s name different formats"),
                                              {format, QuotedName(outputFile)}));
        return given;
    }
    if (extension.empty())
        return ImageFormat::Bmp;
    // With no -f, an extension that names no format, or one that is not written here, is refused,
    // and the message asks for -f.
    if (!named || !Writable(*named))
        throw CLI::ValidationError(
            "--output", Format(Tr("the extension of %s names no format written here (bmp, jpg, png, tif, webp); give -f"),
                         {QuotedName(outputFile)}));
    return *named;
}

// The folder -d names may be missing (it is made) but not a file of another kind.
void RefuseFileAsFolder(const std::string& folder)
{
    std::error_code error;
    // status follows symbolic links. With the error_code overload, a missing or unreachable path
    // does not count as existing, so only an existing non-folder is refused here.
    const std::filesystem::file_status status = std::filesystem::status(folder, error);
    if (!folder.empty() && std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        throw CLI::ValidationError("--output-folder", Format(Tr("%s exists and is not a folder"), {QuotedName(folder)}));
}

// An option that takes no value refuses one given as --name=value, which CLI11 would read as a
// yes or no.
void RefuseFlagValues(const CLI::App& app, int argc, const char* const* argv)
{
    // Only arguments before "--" of the form --name=value are looked at; short options and bare
    // flags pass.
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        const std::string_view argument = argv[i];
        const size_t equals = argument.find('=');
        if (!argument.starts_with("--") || equals == std::string_view::npos)
            continue;
        const std::string name(argument.substr(0, equals));
        const CLI::Option* option = app.get_option_no_throw(name);
        // A flag with a value of its own when given bare (--neutral-ends[=N]) takes one.
        if (option && option->get_expected_max() == 0 && option->get_flag_value(name.substr(2), "") == "true")
            throw CLI::ValidationError(Format(Tr("%s takes no value"), {name}));
    }
}

// Refuses more than one of the given options.
void OneAtMost(const CLI::App& app, std::initializer_list<const char*> names)
{
    // Only the first two given are named in the message, in the order of `names`.
    std::vector<std::string> given;
    for (const char* name : names)
        if (app.count(name) > 0)
            given.push_back(name);
    if (given.size() > 1)
        throw CLI::ValidationError(Format(Tr("%s and %s cannot be given together"), {given[0], given[1]}));
}

// One end of a split tone, CB,CR or a sample's name; `sample` keeps the name.
void InterpretEnd(const char* option, const std::string& text, std::optional<Tint>& tint,
                  std::optional<std::string>& sample)
{
    // An option not given leaves its tint and its sample unset.
    if (text.empty())
        return;
    // TintOrSample tries CB,CR first and then a sample's name; the result is stored and tested at
    // once.
    if (!(tint = TintOrSample(text)))
        throw CLI::ValidationError(option, Format(Tr("'%s' is neither a tint CB,CR with %s nor a sample (%s)"),
                                                  {text, TintRange(), SampleList()}));
    // The sample's name is kept only when the text is no CB,CR, e.g. --shadows 5,16 keeps no name.
    if (!ParseTint(text))
        sample = text;
}

void InterpretRingAround(const CLI::App& app, const BatchOptions& o)
{
    // The grid and step mean nothing without a sheet, so giving either of them alone is refused.
    if (o.ringAround.empty() && app.count("--grid") + app.count("--step") > 0)
        throw CLI::ValidationError(Tr("--grid and --step lay out a ring-around sheet: give --ring-around"));
    if (o.ringAround.empty())
        return;
    RefuseSheetFormat("--ring-around", o.ringAround,
                      {SheetFormat::Png, SheetFormat::Tiff, SheetFormat::Jpeg, SheetFormat::Pdf}, "png, tif, jpg, pdf");
    // IntegerIn has let through 3..kRingAroundGridMax; an even value such as 4 has no centre cell.
    if (o.grid % 2 == 0)
        throw CLI::ValidationError("--grid", Format(Tr("'%d' is even: the centre cell needs an odd grid"), {std::to_string(o.grid)}));
    if (o.shadows || o.highlights)
        throw CLI::ValidationError("--ring-around", Tr("a sheet is toned around one tint, not a split tone"));
}

void InterpretToning(const CLI::App& app, BatchOptions& o, const OptionTexts& texts)
{
    // Each of --tint, --sample and --match excludes both split-tone ends. --shadows and
    // --highlights are never in one list, so they can be given together.
    OneAtMost(app, {"--tint", "--sample", "--match", "--shadows"});
    OneAtMost(app, {"--tint", "--sample", "--match", "--highlights"});
    InterpretEnd("--shadows", texts.shadows, o.shadows, o.shadowsSample);
    InterpretEnd("--highlights", texts.highlights, o.highlights, o.highlightsSample);
    // Reads o.shadows and o.highlights, so it must follow the two InterpretEnd calls.
    if (app.count("--balance") > 0 && !o.shadows && !o.highlights)
        throw CLI::ValidationError("--balance", Tr("it moves a split tone's meeting point: give --shadows or --highlights"));
    if (!o.wedge.empty())
        RefuseSheetFormat("--wedge", o.wedge, {SheetFormat::Png, SheetFormat::Tiff, SheetFormat::Pdf}, "png, tif, pdf");
    InterpretRingAround(app, o);
}

// The kind of table --export-lut's extension names, and a size only for a .cube file.
void InterpretLut(BatchOptions& o)
{
    if (o.exportLut.empty())
        return;
    const std::optional<LutKind> kind = LutKindForExtension(FileExtension(o.exportLut));
    if (!kind)
        throw CLI::ValidationError("--export-lut", Format(Tr("the extension of %s names no lookup table written here "
                                                             "(cube, png, tif)"),
                                                          {QuotedName(o.exportLut)}));
    // A size given for a Hald table is refused rather than ignored.
    if (*kind == LutKind::Hald && o.lutSize)
        throw CLI::ValidationError("--lut-size", Tr("sets the points of a .cube file; a Hald CLUT has one for every 8-bit "
                                                    "value"));
    o.lutKind = *kind;
}

// Options --keep-luminance cannot go with: it copies the JPEG file's luminance as it is and gives
// every pixel one chroma, so nothing may decode, turn or tone the picture by its luminance levels.
constexpr const char* kNotWithKeptLuminance[] = {"--auto-orient", "--quality", "--shadows", "--highlights",
                                                 "--neutral-ends"};

void InterpretKeptLuminance(const CLI::App& app, const BatchOptions& o)
{
    if (!o.keepLuminance)
        return;
    for (const char* name : kNotWithKeptLuminance)
        if (app.count(name) > 0)
            throw CLI::ValidationError(Format(Tr("--keep-luminance and %s cannot be given together: it keeps the JPEG "
                                                 "file's luminance as it is, with one chroma for every pixel"),
                                              {name}));
    // o.format was already set by OutputFormatOf, so -o NAME.jpg passes as well as -f jpeg;
    // Interpret calls it before this function.
    if (o.format != ImageFormat::Jpeg)
        throw CLI::ValidationError("--keep-luminance", Tr("writes JPEG files only: give -f jpeg or -o NAME.jpg"));
}

// What the options mean together, beyond what CLI11 checks one by one.
void Interpret(const CLI::App& app, BatchOptions& o, const OptionTexts& texts)
{
    const std::string &tintText = texts.tint, &sampleName = texts.sample;
    // "--" is left among the extras once it has ended the options.
    for (const std::string& extra : app.remaining())
        if (extra != "--") {
            const std::string name = extra.substr(0, extra.find('='));
            throw CLI::ValidationError(Format(Tr("unknown option %s"), {name}) + Suggestion(name, OptionNames(app)));
        }
    // Checked before any value is read, so --tint and --sample given together fail on that, not on
    // a bad value.
    OneAtMost(app, {"--tint", "--sample", "--match"});
    InterpretToning(app, o, texts);
    OneAtMost(app, {"--output", "--output-folder"});
    OneAtMost(app, {"--quiet", "--verbose"});
    // --tint and --sample both fill o.tint, which is safe only because OneAtMost above allows one
    // of them.
    if (!tintText.empty() && !(o.tint = ParseTint(tintText)))
        throw CLI::ValidationError("--tint", Format(Tr("'%s' is no tint CB,CR with %s"), {tintText, TintRange()}));
    if (!sampleName.empty() && !(o.tint = SampleNamed(sampleName)))
        throw CLI::ValidationError("--sample", Format(Tr("'%s' is not one of the samples %s"), {sampleName, SampleList()}) +
                                                   Suggestion(sampleName, SampleNames()));
    if (!sampleName.empty())
        o.sample = sampleName;
    // The region's text must name four whole numbers with a size of at least 1, as the message
    // says.
    if (!texts.region.empty() && !(o.matchRegion = ParseRegion(texts.region)))
        throw CLI::ValidationError("--match-region",
                                   Format(Tr("'%s' is no region X,Y,W,H of whole numbers, its size at least 1"), {texts.region}));
    // Always set: with neither -f nor an extension, bitmaps.
    o.format = OutputFormatOf(texts.format, o.outputFile);
    RefuseFileAsFolder(o.outputFolder);
    InterpretLut(o);
    InterpretKeptLuminance(app, o);
    // --match, --wedge or --export-lut can run with no picture; otherwise at least one FILE or
    // FOLDER is needed.
    if (o.inputs.empty() && !o.matchReference && o.wedge.empty() && o.exportLut.empty())
        throw CLI::ValidationError(Tr("no picture file or folder given"));
}

std::string Help(const CLI::App& app)
{
    return GnuHelp(app, Tr("tintara-batch [OPTION]... FILE|FOLDER..."),
                   Tr("Tones pictures (bitmaps, JPEG, PNG, TIFF, WebP, HEIF/AVIF, JPEG XL) into a monotone of one "
                      "tint; bitmap outputs hold the very bytes Tintara's window saves. With no tint option, the "
                      "tint Tintara last stored is used. A FILE of - is standard input."),
                   {"tintara-batch -s sepia photos/          " + std::string(Tr("# photos/NAME-tinted.bmp")),
                    "tintara-batch -t 5,16 -r -f jpg -d toned/ photos/",
                    "tintara-batch -n -s bw -d toned/ photos/  " + std::string(Tr("# again: only new pictures")),
                    "cat a.jpg | tintara-batch -t 5,16 - -o - > a.bmp",
                    "tintara-batch --match toned.bmp photos/  " + std::string(Tr("# the tint of toned.bmp"))});
}

std::string Version()
{
    return std::string("tintara-batch (Tintara) " TINTARA_VERSION "\n") + Tr("Licence: MIT (see the LICENSE file)") +
           "\nCopyright (c) 2026 The Tintara developers\n";
}

// The parse error's line: CLI11's "name: message", or its text for a value missing.
std::string ErrorText(const CLI::ParseError& e)
{
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        const std::string what = e.what();
        return Format(Tr("%s needs a value"), {what.substr(0, what.find(':'))});
    }
    return e.what();
}

}  // namespace

std::optional<Tint> ParseTint(std::string_view text)
{
    // Split at the first comma, so "5,16,2" fails because "16,2" is no whole number. Both numbers
    // must also lie in the tint plane.
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> cb = Integer(text.substr(0, comma));
    const std::optional<int> cr = Integer(text.substr(comma + 1));
    if (!cb || !cr || !InTintPlane({*cb, *cr}))
        return std::nullopt;
    return Tint{*cb, *cr};
}

std::optional<Tint> TintOrSample(std::string_view text)
{
    const std::optional<Tint> tint = ParseTint(text);
    // A text that reads as CB,CR is never looked up as a sample's name.
    return tint ? tint : SampleNamed(text);
}

ToneCurve CurveOf(const BatchOptions& options, Tint tint)
{
    ToneCurve curve = OneTint(tint);
    // A split tone replaces the one tint: an end not given is a value-initialised Tint{}, and
    // `tint` is not used.
    if (options.shadows || options.highlights)
        curve = {options.shadows.value_or(Tint{}), options.highlights.value_or(Tint{}), options.balance};
    // Set in both cases, so a single tint can fade to neutral at the ends too.
    curve.neutralEnds = options.neutralEnds;
    return curve;
}

bool FollowsLuminance(const BatchOptions& options)
{
    // True when the toning depends on each pixel's luminance: a split tone, or ends that fade.
    return options.shadows || options.highlights || options.neutralEnds > 0;
}

std::optional<Tint> SampleNamed(std::string_view name)
{
    for (const SampleTint& sample : kSampleTints)
        if (Lowercase(std::string(name)) == sample.englishName || name == sample.name)
            return sample.tint;
    return std::nullopt;
}

std::vector<std::string> SampleNames()
{
    std::vector<std::string> names;
    for (const SampleTint& sample : kSampleTints)
        names.emplace_back(sample.englishName);
    return names;
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv)
{
    CLI::App app("", "tintara-batch");
    app.set_help_flag("-h,--help", Tr("print this help and exit"));
    app.set_version_flag("--version", Version(), Tr("print the version and licence and exit"));
    // Unknown options are kept, not refused, so Interpret can name them with a suggestion.
    app.allow_extras();
    BatchOptions o;
    OptionTexts texts;
    AddOptions(app, o, texts);
    // The order of these calls is the order of the options in the help, apart from --help and
    // --version, which GnuHelp moves last.
    AddToning(app, o, texts);
    try {
        // Runs on the raw arguments before CLI11 parses them, and shares the parse's handling of
        // errors.
        RefuseFlagValues(app, argc, argv);
        app.parse(argc, argv);
        Interpret(app, o, texts);
    } catch (const CLI::CallForHelp&) {
        return {std::nullopt, 0, Help(app)};
    } catch (const CLI::CallForVersion&) {
        return {std::nullopt, 0, Version()};
    } catch (const CLI::ParseError& e) {
        return {std::nullopt, 2,
                "tintara-batch: " + ErrorText(e) + "\n" + Tr("Run with --help for the options.") + "\n"};
    }
    return {std::move(o), 0, {}};
}
