#pragma once
// What a file writer is told besides the content: where the file goes, and whether it must
// reach the disk before the writer returns.
#include "Exception.h"
#include "FileDescriptor.h"

#include <memory>
#include <string>
#include <utility>

// A folder the user named for files whose names a program makes, made when missing and opened
// once (O_PATH): every name made beneath it is resolved beneath this descriptor, so that the
// folder's name, renamed or swapped for a symbolic link after it was opened, cannot lead later
// writes elsewhere. When the folder cannot be made or opened, the system's error is kept, and
// every write beneath it fails with it (EFCreateError).
class OutputFolder {
public:
    explicit OutputFolder(std::string path);

    const std::string& Path() const { return path_; }
    int Fd() const { return fd_.Get(); }  // -1 when it could not be made or opened
    int Error() const { return error_; }  // the system's error when it could not, else 0

private:
    std::string path_;
    FileDescriptor fd_;
    int error_ = 0;
};

// The name of a file to be written. A name the user gave is taken as every program takes it:
// symbolic links on the way and at its end are followed, a dangling one too, so that a link is
// written through and never replaced. A name that a program made beneath a folder the user
// gave (`folder`, which `path` lies in) is resolved inside that folder only: folders missing on
// the way are made there, and a symbolic link that leads out of the folder, or to no file, fails
// the write with EOutsideFolder; nothing outside the folder is touched.
struct OutputPath {
    OutputPath(std::string named) : path(std::move(named)) {}  // NOLINT: any name the user gave
    OutputPath(const char* named) : path(named) {}             // NOLINT
    OutputPath(std::string made, std::string beneath) : path(std::move(made)), folder(std::move(beneath)) {}
    OutputPath(std::string made, std::shared_ptr<const OutputFolder> beneath)
        : path(std::move(made)), folder(beneath->Path()), opened(std::move(beneath))
    {
    }
    // The process's standard output, which takes the bytes as they come: nothing is put in
    // place, and a failure part way leaves what was written before it. A write that waits for a
    // pipe or socket with no room gives up as soon as `wake` (when given) is readable.
    static OutputPath StandardOutput(int wake = -1)
    {
        OutputPath output("-");
        output.standardOutput = true;
        output.wake = wake;
        return output;
    }

    std::string path;    // the whole name, as messages show it
    std::string folder;  // empty for a name the user gave
    std::shared_ptr<const OutputFolder> opened;  // the folder opened once; null: looked up for each write
    bool standardOutput = false;
    int wake = -1;       // standard output's: see StandardOutput
};

// A made name that a symbolic link leads out of its folder or to no file.
class EOutsideFolder : public EFCreateError {
    using EFCreateError::EFCreateError;
};

// An existing file whose new content is made in the temporary folder ($TMPDIR, else /tmp), as
// its own folder takes no new file, where no file can be made either: the system's error, and
// the folder, for a command to name.
class ETemporaryFolder : public EFCreateError {
public:
    ETemporaryFolder(const std::string& message, int systemError, std::string folder)
        : EFCreateError(message, systemError), folder_(std::move(folder))
    {
    }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

// Whether the file goes to the disk before the writer returns, which makes it survive a crash of
// the system. A command writing many files may ask for it only where an existing file is
// replaced: a new file has no old content to lose, and flushing each one would make the run wait
// for the disk file by file.
enum class FlushPolicy { Always, WhenReplacing };
