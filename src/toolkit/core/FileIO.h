#pragma once
// Whole-file reading and writing with the toolkit's stream messages.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Reads a whole file. Raises EFOpenError ("ﾌｧｲﾙ %s は開けません") when it cannot be opened.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// Replaces (or creates) a file with the given bytes without ever leaving a partial file: the
// bytes go to a temporary file in the same folder, are flushed, and only then renamed over the
// old one, whose permissions are kept. Raises EFCreateError ("ﾌｧｲﾙ %s を作成できません") when the
// file cannot be created or an existing one is not writable (nothing is touched), and
// EWriteError ("ｽﾄﾘｰﾑへの書き込みｴﾗｰ") when writing fails part way (the old file stays as it
// was and no temporary file is left).
void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

// Receives bytes of a file being written: the pieces are written in order, one after the
// other; raises EWriteError when they cannot be written.
using FilePieces = std::span<const std::span<const uint8_t>>;
using FileSink = std::function<void(FilePieces)>;

// WriteFileAtomically for content that `produce` hands to the sink in one or more calls, so that
// a file made of parts held elsewhere (a picture's rows) needs no copy of itself in memory. The
// same guarantees and messages; an exception from `produce` also leaves the old file as it was
// and no temporary file.
void StreamFileAtomically(const std::string& path, const std::function<void(const FileSink&)>& produce);

// Receives a part of a file of a size set beforehand: the bytes go at the offset. Raises
// EWriteError when they cannot be written. Parts may come in any order and from several
// threads at once.
using FileRegionWriter = std::function<void(uint64_t offset, std::span<const uint8_t> bytes)>;

// WriteFileAtomically for a file of a known size whose parts `produce` hands over in any order,
// each at its offset: rows made on several threads go straight to their place. Bytes that no
// part covers read as zeros. The same guarantees and messages.
void FillFileAtomically(const std::string& path, uint64_t size,
                        const std::function<void(const FileRegionWriter&)>& produce);
