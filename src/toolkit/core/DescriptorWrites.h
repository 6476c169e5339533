#pragma once
// Writing through a file descriptor: whole pieces despite short writes and interruptions, and
// disk space reserved before a file is written.
#include <cstdint>
#include <span>

// Writes all pieces in order at the file's offset; false when writing fails.
bool WriteAll(int fd, std::span<const std::span<const uint8_t>> pieces);

// WriteAll for a stream that may have no room for long (a pipe, a socket): gives up, false with
// errno ECANCELED, as soon as `wake` is readable while it waits. Other files are written by
// WriteAll, and so is every file when `wake` is negative.
bool WriteAllUnlessWoken(int fd, std::span<const std::span<const uint8_t>> pieces, int wake);

// Writes the bytes at the offset; false when writing fails.
bool WriteAllAt(int fd, uint64_t offset, std::span<const uint8_t> bytes);

// Makes the disk hold `size` bytes for a file of `oldSize` bytes before anything is written over
// it: fallocate, or, where the file system has none, zeros written after the old end. The file
// is then at least `size` bytes long, and no old byte changes; a refusal cuts it back to its old
// size. (Holes inside a sparse old file are reserved only by fallocate.)
bool Reserve(int fd, uint64_t oldSize, uint64_t size);
