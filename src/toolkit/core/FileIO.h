#pragma once
// Whole-file reading and writing with the toolkit's stream messages.
#include "FileTarget.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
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
    // Fills `into` with the bytes from `offset` on, as far as the file goes; returns how many
    // there were. Raises EReadError when reading fails.
    size_t ReadAt(uint64_t offset, std::span<uint8_t> into) const;

private:
    int fd_;
    uint64_t size_;
};

// Reads a whole file; EFOpenError as InputFile.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// Replaces (or creates) a file with the given bytes; nothing of the old file changes until the
// whole new content exists. The content is written into a temporary file first: an unnamed one
// (O_TMPFILE) where the file system has them, so that no ending of the program, not even a kill,
// leaves one behind. It is then put in place. A new file, or a regular file with one name, owned
// by the user, in a writable folder, is replaced by renaming the temporary file over it (flushed
// first as `flush` asks), with the old permissions. Any other existing file (more names, another
// owner, a folder the user cannot write) keeps its identity: under an exclusive lock (flock), so
// that two writers never mix their contents, its new size is reserved on the disk, so that a full
// disk is found before any old byte is overwritten, and the content is copied over it and
// flushed. Raises EFCreateError ("ﾌｧｲﾙ %s を作成できません") when the file cannot be created or an
// existing one is not writable, EOutsideFolder for a made name that leads out of its folder, and
// EWriteError ("ｽﾄﾘｰﾑへの書き込みｴﾗｰ") when the content cannot be written; the old file then stays
// as it was under every name (unless the disk fails during the copy itself), and no temporary
// file is left. OutputPath::StandardOutput() takes the bytes as they come, with EWriteError
// when they cannot be written (a reader that went away: EPIPE).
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
