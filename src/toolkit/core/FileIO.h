#pragma once
// Whole-file reading and writing with the toolkit's stream messages.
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

// Replaces (or creates) a file with the given bytes without ever leaving a partial file. A new
// file, or a regular file with one name, owned by the user, in a writable folder, is replaced
// by a temporary file in the same folder that is flushed and only then renamed over it, with
// the old permissions. Any other existing file (more names, another owner, a folder the user
// cannot write) keeps its identity: it is written in place, after the whole new size has been
// reserved on the disk, so that a full disk is found before any old byte is overwritten. A
// symbolic link, dangling or not, is followed to the file it names and stays a link.
// Raises EFCreateError ("ﾌｧｲﾙ %s を作成できません") when the file cannot be created or an
// existing one is not writable (nothing is touched), and EWriteError ("ｽﾄﾘｰﾑへの書き込みｴﾗｰ")
// when writing fails part way (the old file stays as it was and no temporary file is left).
//
// The flush makes the file survive a crash of the system. A command writing many files may ask
// for it only where an existing file is replaced: a new file has no old content to lose, and
// flushing each one would make the run wait for the disk file by file.
enum class FlushPolicy { Always, WhenReplacing };
void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         FlushPolicy flush = FlushPolicy::Always);

// Receives bytes of a file being written: the pieces are written in order, one after the
// other; raises EWriteError when they cannot be written.
using FilePieces = std::span<const std::span<const uint8_t>>;
using FileSink = std::function<void(FilePieces)>;

// WriteFileAtomically for content that `produce` hands to the sink in one or more calls, so that
// a file made of parts held elsewhere (a picture's rows) needs no copy of itself in memory. The
// same guarantees and messages; an exception from `produce` also leaves the old file as it was
// and no temporary file. Writing in place runs `produce` twice, first only to learn the size.
void StreamFileAtomically(const std::string& path, const std::function<void(const FileSink&)>& produce,
                          FlushPolicy flush = FlushPolicy::Always);

// Receives a part of a file of a size set beforehand: the bytes go at the offset. Raises
// EWriteError when they cannot be written. Parts may come in any order and from several
// threads at once.
using FileRegionWriter = std::function<void(uint64_t offset, std::span<const uint8_t> bytes)>;

// WriteFileAtomically for a file of a known size whose parts `produce` hands over in any order,
// each at its offset: rows made on several threads go straight to their place. Bytes that no
// part covers read as zeros. The same guarantees and messages.
void FillFileAtomically(const std::string& path, uint64_t size,
                        const std::function<void(const FileRegionWriter&)>& produce,
                        FlushPolicy flush = FlushPolicy::Always);
