/*
 * Writes byte ranges through file descriptors, retrying after interruptions and short writes until
 * every byte is taken or a call fails. WriteAll gathers the pieces into writev vectors.
 * WriteAllUnlessWoken waits with poll on pipes and sockets so that a second descriptor can cancel
 * the wait. WriteAllAt writes at an offset with pwrite. Reserve allocates space with fallocate and
 * falls back to WriteZeros, which writes through WriteAllAt.
 */
#include "DescriptorWrites.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace {

// Writes zeros over bytes [from, to) of the file.
bool WriteZeros(int fd, uint64_t from, uint64_t to)
{
    // One shared megabyte of zeros, made on first use; a range of 2.5 MB is written as 1 MB, 1 MB,
    // then 0.5 MB.
    static const std::vector<uint8_t> zeros(size_t{1} << 20);
    for (uint64_t at = from; at < to;) {
        const std::span<const uint8_t> piece(zeros.data(), size_t(std::min<uint64_t>(to - at, zeros.size())));
        if (!WriteAllAt(fd, at, piece))
            return false;
        at += piece.size();
    }
    return true;
}

}  // namespace

bool WriteAll(int fd, std::span<const std::span<const uint8_t>> pieces)
{
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    // Empty pieces are dropped so that writev is never asked for nothing, which would return 0 and
    // be taken for a failure below.
    for (std::span<const uint8_t> piece : pieces)
        if (!piece.empty())
            vectors.push_back({const_cast<uint8_t*>(piece.data()), piece.size()});
    size_t next = 0;
    while (next < vectors.size()) {
        // No more than IOV_MAX vectors go to one call, since writev refuses more.
        const ssize_t n = writev(fd, &vectors[next], int(std::min<size_t>(vectors.size() - next, IOV_MAX)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        size_t written = size_t(n);
        // Skips the vectors written whole, then moves the start of a partly written one; pieces of
        // 4 and 6 bytes with n = 7 leave the second with 3 bytes, starting at its fourth.
        for (; next < vectors.size() && written >= vectors[next].iov_len; ++next)
            written -= vectors[next].iov_len;
        if (written > 0) {
            vectors[next].iov_base = static_cast<uint8_t*>(vectors[next].iov_base) + written;
            vectors[next].iov_len -= written;
        }
    }
    return true;
}

bool WriteAllUnlessWoken(int fd, std::span<const std::span<const uint8_t>> pieces, int wake)
{
    struct stat status;
    if (wake < 0 || fstat(fd, &status) != 0 || !(S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)))
        return WriteAll(fd, pieces);
    for (std::span<const uint8_t> piece : pieces)
        while (!piece.empty()) {
            pollfd polls[] = {{fd, POLLOUT, 0}, {wake, POLLIN, 0}};
            // Waits with no time limit. The wake descriptor is checked first, so it cancels even
            // when the stream also has room.
            const int ready = poll(polls, 2, -1);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                return false;
            if (polls[1].revents != 0) {
                errno = ECANCELED;
                return false;
            }
            // A pipe with room takes up to PIPE_BUF bytes without waiting.
            const ssize_t n = write(fd, piece.data(), std::min(piece.size(), size_t(PIPE_BUF)));
            // EAGAIN is retried through poll, because the descriptor may refuse a write even after
            // poll reported room.
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                return false;
            piece = piece.subspan(size_t(n));
        }
    return true;
}

bool WriteAllAt(int fd, uint64_t offset, std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = pwrite(fd, bytes.data(), bytes.size(), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes = bytes.subspan(size_t(n));
        offset += uint64_t(n);
    }
    return true;
}

bool Reserve(int fd, uint64_t oldSize, uint64_t size)
{
    if (size == 0)
        return true;  // fallocate refuses an empty range
    int result;
    // Mode 0 allocates from offset 0 up to `size` and extends the file to that length; it is
    // retried while a signal interrupts it.
    while ((result = fallocate(fd, 0, 0, off_t(size))) != 0 && errno == EINTR) {
    }
    // Only a file system without fallocate falls back to zeros from oldSize to size; any other
    // refusal, such as no space, is a failure.
    if (result != 0 && errno == EOPNOTSUPP)
        result = WriteZeros(fd, oldSize, size) ? 0 : -1;
    // A failure cuts the file back to oldSize, undoing any length that fallocate or partly written
    // zeros added; a failing ftruncate is ignored.
    if (result != 0)
        (void)!ftruncate(fd, off_t(oldSize));
    return result == 0;
}
