#include "StopRequest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

static_assert(std::atomic<bool>::is_always_lock_free);

// Without a pipe (no descriptor left) the waits on the standard streams do not wake; the flag
// still stops the run between steps.
StopRequest::StopRequest()
{
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        pipe_[0] = pipe_[1] = -1;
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
