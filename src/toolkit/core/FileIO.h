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

// Receives the bytes of a file being written, in order; raises EWriteError when they cannot be
// written.
using FileSink = std::function<void(std::span<const uint8_t>)>;

// WriteFileAtomically for content made piece by piece: `produce` hands every piece to the sink,
// so that a large file needs no copy of itself in memory. The same guarantees and messages; an
// exception from `produce` also leaves the old file as it was and no temporary file.
void StreamFileAtomically(const std::string& path, const std::function<void(const FileSink&)>& produce);
