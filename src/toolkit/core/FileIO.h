#pragma once
// Whole-file reading and writing with the toolkit's stream messages.
#include "Exception.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

// A regular file open for reading. Opening never waits: a FIFO, device, socket or folder (or
// a name that cannot be opened) raises EFOpenError ("ﾌｧｲﾙ %s は開けません") at once.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    uint64_t Size() const { return size_; }
    // The first `count` bytes, fewer when the file is shorter (or shrinks while it is read).
    // Raises EReadError when reading fails, and the not-enough-memory error when so many bytes
    // cannot be held.
    std::vector<uint8_t> ReadHead(uint64_t count) const;

private:
    int fd_;
    uint64_t size_;
};

// Reads a whole file; EFOpenError as InputFile.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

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

    std::string path;    // the whole name, as messages show it
    std::string folder;  // empty for a name the user gave
};

// A made name that a symbolic link leads out of its folder or to no file.
class EOutsideFolder : public EFCreateError {
    using EFCreateError::EFCreateError;
};

// Replaces (or creates) a file with the given bytes; nothing of the old file changes until the
// whole new content exists. The content is written into a temporary file first: an unnamed one
// (O_TMPFILE) where the file system has them, so that no ending of the program, not even a kill,
// leaves one behind. It is then put in place. A new file, or a regular file with one name, owned
// by the user, in a writable folder, is replaced by renaming the temporary file, flushed first,
// over it, with the old permissions. Any other existing file (more names, another owner, a folder
// the user cannot write) keeps its identity: under an exclusive lock (flock), so that two
// writers never mix their contents, its new size is reserved on the disk, so that a full disk is
// found before any old byte is overwritten, and the content is copied over it and flushed.
// Raises EFCreateError ("ﾌｧｲﾙ %s を作成できません") when the file cannot be created or an
// existing one is not writable, and EWriteError ("ｽﾄﾘｰﾑへの書き込みｴﾗｰ") when writing the content
// fails; either way the old file stays as it was under every name, and no temporary file is
// left.
//
// The flush makes the file survive a crash of the system. A command writing many files may ask
// for it only where an existing file is replaced: a new file has no old content to lose, and
// flushing each one would make the run wait for the disk file by file.
enum class FlushPolicy { Always, WhenReplacing };
void WriteFileAtomically(const OutputPath& path, std::span<const uint8_t> bytes,
                         FlushPolicy flush = FlushPolicy::Always);

// Receives bytes of a file being written: the pieces are written in order, one after the
// other; raises EWriteError when they cannot be written.
using FilePieces = std::span<const std::span<const uint8_t>>;
using FileSink = std::function<void(FilePieces)>;

// WriteFileAtomically for content that `produce` hands to the sink in one or more calls, so that
// a file made of parts held elsewhere (a picture's rows) needs no copy of itself in memory. The
// same guarantees and messages; an exception from `produce` also leaves the old file as it was
// and no temporary file.
void StreamFileAtomically(const OutputPath& path, const std::function<void(const FileSink&)>& produce,
                          FlushPolicy flush = FlushPolicy::Always);

// Receives a part of a file of a size set beforehand: the bytes go at the offset. Raises
// EWriteError when they cannot be written. Parts may come in any order and from several
// threads at once.
using FileRegionWriter = std::function<void(uint64_t offset, std::span<const uint8_t> bytes)>;

// WriteFileAtomically for a file of a known size whose parts `produce` hands over in any order,
// each at its offset: rows made on several threads go straight to their place. Bytes that no
// part covers read as zeros. The same guarantees and messages.
void FillFileAtomically(const OutputPath& path, uint64_t size,
                        const std::function<void(const FileRegionWriter&)>& produce,
                        FlushPolicy flush = FlushPolicy::Always);
