#include "StopRequest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

static_assert(std::atomic<bool>::is_always_lock_free);

namespace {

// The descriptor moved above the standard streams' 0 to 2, which stay theirs even when one of
// them was closed; -1 when there is no descriptor left.
int AboveStandardStreams(int fd)
{
    if (fd > STDERR_FILENO)
        return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

}  // namespace

// Without a pipe (no descriptor left) the waits on the standard streams do not wake; the flag
// still stops the run between steps.
StopRequest::StopRequest()
{
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        pipe_[0] = pipe_[1] = -1;
    for (int& fd : pipe_)
        if (fd >= 0)
            fd = AboveStandardStreams(fd);
}

StopRequest::~StopRequest()
{
    for (const int fd : pipe_)
        if (fd >= 0)
            close(fd);
}

void StopRequest::Set() noexcept
{
    flag_ = true;
    const int saved = errno;
    if (pipe_[1] >= 0) {
        const ssize_t written = write(pipe_[1], "", 1);
        (void)written;  // a pipe too full to take it is readable already
    }
    errno = saved;
}
