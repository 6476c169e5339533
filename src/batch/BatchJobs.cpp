#include "BatchJobs.h"

#include "Format.h"
#include "Picture.h"
#include "QuotedName.h"
#include "Translation.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// An input picture, the folder its output path is mirrored from (-d with -r), and whether it
// was found in a folder rather than named.
struct Found {
    fs::path input;
    fs::path relativeFolder;
    bool inFolder = false;
};

void FindInFolder(const fs::path& folder, bool recursive, std::vector<Found>& found, BatchJobs& result)
{
    std::vector<fs::path> files;
    // A dangling link is no file, as before; an entry whose kind cannot be told otherwise is a
    // failure of its own, and the others are still converted.
    auto take = [&](const fs::directory_entry& entry) {
        std::error_code error;
        const fs::file_status status = entry.status(error);
        if (fs::is_regular_file(status))
            files.push_back(entry.path());
        else if (error && status.type() != fs::file_type::not_found)
            result.unreadable.push_back({entry.path().string(), error.message()});
    };
    if (recursive)
        for (const auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied))
            take(entry);
    else
        for (const auto& entry : fs::directory_iterator(folder, fs::directory_options::skip_permission_denied))
            take(entry);
    std::sort(files.begin(), files.end());
    const size_t before = found.size();
    for (const fs::path& file : files) {
        if (!FormatForExtension(FileExtension(file.string())))
            result.skipped.push_back({file.string(), SkippedFile::Reason::NoPictureExtension});
        else
            found.push_back({file, file.parent_path().lexically_relative(folder).lexically_normal(), true});
    }
    if (found.size() == before)
        result.emptyFolders.push_back(folder.string());
}

BatchJob JobFor(const Found& f, const BatchOptions& options)
{
    const std::string extension = std::string(".") + OutputExtension(options.format);
    BatchJob job{f.input.string(), options.outputFile, {}};
    if (!options.outputFolder.empty()) {
        job.outputFolder = options.outputFolder;
        job.output = (fs::path(options.outputFolder) / f.relativeFolder / (f.input.stem().string() + extension))
                         .lexically_normal()
                         .string();
    } else if (options.outputFile.empty()) {
        job.outputFolder = f.input.has_parent_path() ? f.input.parent_path().string() : ".";
        job.output = (f.input.parent_path() / (f.input.stem().string() + "-tinted" + extension)).string();
    }
    return job;
}

// A path's identity for comparisons: absolute and free of "." and "..", links resolved as far
// as the path exists, and a dangling link at its end followed to the name it gives.
std::string Identity(fs::path path)
{
    constexpr int MaxLinks = 40;  // the kernel's own limit on links in a row
    std::error_code error;
    for (int hop = 0; hop < MaxLinks && fs::is_symlink(path, error); ++hop)
        path = path.parent_path() / fs::read_symlink(path, error);
    const fs::path canonical = fs::weakly_canonical(fs::absolute(path), error);
    return (error ? fs::absolute(path).lexically_normal() : canonical).string();
}

// The file's device and inode, which tell a second name (a hard link) of the same file.
std::optional<std::pair<dev_t, ino_t>> FileId(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return std::pair{info.st_dev, info.st_ino};
}

// Takes the command's own outputs out of the inputs: a file that another input's -tinted output
// would be written to, and a file found in a folder under the -d folder.
void SkipOwnOutputs(std::vector<Found>& found, const BatchOptions& options, BatchJobs& result)
{
    std::set<std::string> tinted;
    if (options.outputFile.empty() && options.outputFolder.empty())
        for (const Found& f : found)
            tinted.insert(Identity(JobFor(f, options).output));
    const std::string outputFolder = options.outputFolder.empty() ? "" : Identity(options.outputFolder) + "/";
    std::erase_if(found, [&](const Found& f) {
        const std::string input = Identity(f.input);
        const bool own = tinted.count(input) || (f.inFolder && !outputFolder.empty() && input.starts_with(outputFolder));
        if (own)
            result.skipped.push_back({f.input.string(), SkippedFile::Reason::OwnOutput});
        return own;
    });
}

// With --no-clobber, the jobs whose output file exists (a dangling link too) are skipped.
void KeepExistingOutputs(BatchJobs& result)
{
    std::erase_if(result.jobs, [&](const BatchJob& job) {
        std::error_code error;
        const bool exists = job.output != kStandardStream && fs::exists(fs::symlink_status(job.output, error));
        if (exists)
            result.skipped.push_back({job.input, SkippedFile::Reason::OutputExists});
        return exists;
    });
}

void RefuseConflicts(const std::vector<BatchJob>& jobs)
{
    std::map<std::string, const BatchJob*> inputs, outputs;
    std::map<std::pair<dev_t, ino_t>, const BatchJob*> inputFiles;
    for (const BatchJob& job : jobs) {
        if (job.input == kStandardStream)
            continue;
        inputs[Identity(job.input)] = &job;
        if (const auto id = FileId(job.input))
            inputFiles[*id] = &job;
    }
    for (const BatchJob& job : jobs) {
        if (job.output == kStandardStream)
            continue;
        const std::string output = Identity(job.output);
        const auto id = FileId(job.output);
        if (inputs.count(output) || (id && inputFiles.count(*id)))
            throw RefusedCommand(Format(Tr("the output %s would replace an input picture"), {QuotedName(job.output)}));
        const auto [at, added] = outputs.emplace(output, &job);
        if (!added)
            throw RefusedCommand(Format(Tr("%s and %s would both be written to %s"),
                                        {QuotedName(at->second->input), QuotedName(job.input), QuotedName(job.output)}));
    }
}

}  // namespace

BatchJobs PlanJobs(const BatchOptions& options)
{
    BatchJobs result;
    result.outputFolder = options.outputFolder;
    std::vector<Found> found;
    for (const std::string& input : options.inputs) {
        std::error_code error;
        if (fs::is_directory(input, error))
            FindInFolder(input, options.recursive, found, result);
        else
            found.push_back({input, {}});  // read, or reported, as named; "-" is standard input
    }
    std::ranges::sort(result.unreadable, {}, &UnreadableEntry::path);
    // The same picture named twice (or through its folder) is converted once.
    std::set<std::string> seen;
    std::erase_if(found, [&seen](const Found& f) { return !seen.insert(Identity(f.input)).second; });
    SkipOwnOutputs(found, options, result);
    const bool readsStandardInput = std::ranges::count(options.inputs, kStandardStream) > 0;
    if (readsStandardInput && options.outputFile.empty())
        throw RefusedCommand(Tr("a picture from standard input (-) needs -o FILE, or -o - for standard output"));
    if (!options.outputFile.empty() && found.size() != 1)
        throw RefusedCommand(Format(Tr("-o takes exactly one input picture; %d were found"), {std::to_string(found.size())}));
    for (const Found& f : found)
        result.jobs.push_back(JobFor(f, options));
    RefuseConflicts(result.jobs);
    if (options.noClobber)
        KeepExistingOutputs(result);
    return result;
}
