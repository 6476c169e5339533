#pragma once
// Reading files: a regular file opened without waiting, read in part or whole, with the toolkit's
// stream messages.
#include <cstdint>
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
