#include "CommandLine.h"

#include "Picture.h"
#include "QuotedName.h"

#include <CLI/CLI.hpp>

#include <charconv>

namespace {

// The window's samples in its own order, by the names a command line is typed with.
constexpr std::array<const char*, kSampleTints.size()> kSampleEnglishNames = {"suntan", "bw", "sepia"};

std::optional<int> Integer(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || text.empty())
        return std::nullopt;
    return value;
}

std::string TintHelp()
{
    return "tint as CB,CR: Cb " + std::to_string(kCbMin) + ".." + std::to_string(kCbMax) + ", Cr " +
           std::to_string(kCrMin) + ".." + std::to_string(kCrMax);
}

std::string SampleHelp()
{
    std::string names;
    for (size_t i = 0; i < kSampleTints.size(); ++i)
        names += std::string(i ? ", " : "") + kSampleEnglishNames[i] + " (" + kSampleTints[i].name + ")";
    return "one of the window's samples: " + names;
}

// An option given an empty value ('') is a mistake, never the option left out.
const CLI::Validator kNotEmpty([](const std::string& value) { return value.empty() ? "the value is empty" : ""; }, "");

void AddOptions(CLI::App& app, BatchOptions& o, std::string& tintText, std::string& sampleName, std::string& format)
{
    auto* tint = app.add_option("-t,--tint", tintText, TintHelp())->type_name("CB,CR")->check(kNotEmpty);
    auto* sample = app.add_option("-s,--sample", sampleName, SampleHelp())->type_name("NAME")->check(kNotEmpty);
    auto* match = app.add_option("--match", o.matchReference,
                                 "estimate the tint of a toned picture; print it as CB,CR and apply it to the files given")
                      ->type_name("REF")
                      ->check(kNotEmpty);
    tint->excludes(sample, match);
    sample->excludes(match);
    auto* file = app.add_option("-o", o.outputFile, "write the one input's result to FILE")->type_name("FILE")->check(kNotEmpty);
    auto* folder = app.add_option("-d", o.outputFolder, "write the results into FOLDER, named after each input")
                       ->type_name("FOLDER")
                       ->check(kNotEmpty);
    file->excludes(folder);
    app.add_flag("-r", o.recursive, "descend into folders (with -d, their sub-folders are mirrored)");
    app.add_option("-f", format,
                   "output format: bmp (the window's bytes, the default), jpeg or jpg, png, tiff, webp; without it, "
                   "the extension of -o")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"bmp", "jpeg", "jpg", "png", "tiff", "webp"}));
    app.add_option("--quality", o.quality, "JPEG quality (default 90); WebP is lossy at this quality, lossless without it; 1..100")
        ->type_name("Q")
        ->check(CLI::Range(1, 100));
    app.add_flag("--auto-orient", o.autoOrient,
                 "turn pictures upright as their EXIF orientation says (by default their rows are kept as stored, as the "
                 "window keeps them)");
    app.add_flag("--strip", o.strip, "write no colour profile, EXIF, XMP or resolution into the outputs");
    app.add_option("-j", o.jobs, "pictures converted at once (default: the number of processors)")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
    auto* quiet = app.add_flag("-q", o.quiet, "quiet: no progress and no closing summary");
    app.add_flag("-v", o.verbose, "one line a file: name, size and time; and the files in folders that were skipped")
        ->excludes(quiet);
    app.add_flag("--strict", o.strict,
                 "a picture whose data is damaged or cut short fails and is not written (without it, it is "
                 "written as the window shows it, with a warning)");
    app.add_option("inputs", o.inputs, "picture files and folders")->type_name("FILE|FOLDER");
}

// The format -f names, or else the one the extension of -o names; bitmaps without either.
ImageFormat OutputFormatOf(const std::string& format, const std::string& outputFile)
{
    if (!format.empty())
        return *FormatForExtension(format);
    const std::string extension = FileExtension(outputFile);
    if (extension.empty())
        return ImageFormat::Bmp;
    const std::optional<ImageFormat> named = FormatForExtension(extension);
    if (!named || !Writable(*named))
        throw CLI::ValidationError("-o", "the extension of " + QuotedName(outputFile) +
                                             " names no format written here (bmp, jpg, png, tif, webp); give -f");
    return *named;
}

// What the options mean together, beyond what CLI11 checks one by one.
void Interpret(BatchOptions& o, const std::string& tintText, const std::string& sampleName, const std::string& format)
{
    if (!tintText.empty() && !(o.tint = ParseTint(tintText)))
        throw CLI::ValidationError("--tint", "'" + tintText + "' is no " + TintHelp());
    if (!sampleName.empty() && !(o.tint = SampleNamed(sampleName)))
        throw CLI::ValidationError("--sample", "'" + sampleName + "' is not " + SampleHelp());
    o.format = OutputFormatOf(format, o.outputFile);
    if (o.inputs.empty() && !o.matchReference)
        throw CLI::ValidationError("no picture file or folder given");
}

}  // namespace

std::optional<Tint> ParseTint(std::string_view text)
{
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> cb = Integer(text.substr(0, comma));
    const std::optional<int> cr = Integer(text.substr(comma + 1));
    if (!cb || !cr || !InTintPlane({*cb, *cr}))
        return std::nullopt;
    return Tint{*cb, *cr};
}

std::optional<Tint> SampleNamed(std::string_view name)
{
    for (size_t i = 0; i < kSampleTints.size(); ++i)
        if (name == kSampleEnglishNames[i] || name == kSampleTints[i].name)
            return kSampleTints[i].tint;
    return std::nullopt;
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv)
{
    CLI::App app("Tones pictures (bitmaps, JPEG, PNG, TIFF, WebP, HEIF/AVIF, JPEG XL) into a monotone of one tint; "
                 "bitmap outputs hold the very bytes Tintara's window saves.\nWith no tint option, the tint Tintara "
                 "last stored is used.",
                 "tintara-batch");
    app.set_version_flag("--version", "tintara-batch " TINTARA_VERSION);
    BatchOptions o;
    std::string tintText, sampleName, format;
    AddOptions(app, o, tintText, sampleName, format);
    try {
        app.parse(argc, argv);
        Interpret(o, tintText, sampleName, format);
    } catch (const CLI::CallForHelp&) {
        return {std::nullopt, 0, app.help()};
    } catch (const CLI::CallForVersion&) {
        return {std::nullopt, 0, app.version() + "\n"};
    } catch (const CLI::ParseError& e) {
        return {std::nullopt, 2, std::string("tintara-batch: ") + e.what() + "\nRun with --help for the options.\n"};
    }
    return {std::move(o), 0, {}};
}
