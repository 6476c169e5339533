#pragma once
// Writing files whole: the new content is made in full before anything of the old file changes.
#include "FileTarget.h"

#include <cstdint>
#include <functional>
#include <span>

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
// existing one is not writable, or is no regular file that a file system stores (a device, a
// pipe, a file of /proc: no system error then, and nothing is written into it), EOutsideFolder
// for a made name that leads out of its folder, ETemporaryFolder when the temporary folder
// takes no file either, and EWriteError ("ｽﾄﾘｰﾑへの書き込みｴﾗｰ") when the content cannot be written; the old file then stays
// as it was under every name (unless the disk fails during the copy itself), and no temporary
// file is left. OutputPath::StandardOutput() takes the bytes as they come, with EWriteError
// when they cannot be written (a reader that went away: EPIPE).
void WriteFileWhole(const OutputPath& path, std::span<const uint8_t> bytes,
                         FlushPolicy flush = FlushPolicy::Always);

// Receives bytes of a file being written: the pieces are written in order, one after the
// other; raises EWriteError when they cannot be written.
using FilePieces = std::span<const std::span<const uint8_t>>;
using FileSink = std::function<void(FilePieces)>;

// WriteFileWhole for content that `produce` hands to the sink in one or more calls, so that
// a file made of parts held elsewhere (a picture's rows) needs no copy of itself in memory. The
// same guarantees and messages; an exception from `produce` also leaves the old file as it was
// and no temporary file.
void StreamFileWhole(const OutputPath& path, const std::function<void(const FileSink&)>& produce,
                          FlushPolicy flush = FlushPolicy::Always);

// Receives a part of a file of a size set beforehand: the bytes go at the offset. Raises
// EWriteError when they cannot be written. Parts may come in any order and from several
// threads at once.
using FileRegionWriter = std::function<void(uint64_t offset, std::span<const uint8_t> bytes)>;

// WriteFileWhole for a file of a known size whose parts `produce` hands over in any order,
// each at its offset: rows made on several threads go straight to their place. Bytes that no
// part covers read as zeros. The same guarantees and messages.
void FillFileWhole(const OutputPath& path, uint64_t size,
                        const std::function<void(const FileRegionWriter&)>& produce,
                        FlushPolicy flush = FlushPolicy::Always);
