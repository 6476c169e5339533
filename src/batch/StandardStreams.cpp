#include "StandardStreams.h"

#include "BatchJobs.h"
#include "DescriptorWrites.h"
#include "Exception.h"
#include "FileWriters.h"
#include "Messages.h"
#include "Translation.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

void RefuseTerminalOutput(const BatchOptions& options)
{
    if (options.outputFile == kStandardStream && isatty(STDOUT_FILENO))
        throw RefusedCommand(Tr("-o - writes the picture to standard output, which is a terminal here; redirect it"));
}

OutputPath OutputFor(const std::string& output, const std::string& folder, int wake)
{
    return output == kStandardStream ? OutputPath::StandardOutput(wake) : OutputPath(output, folder);
}

namespace {

// Waits until standard input has bytes (or its end) to read; raises EReadError (ECANCELED) when
// `wake` becomes readable first.
void AwaitInput(int wake)
{
    pollfd polls[] = {{STDIN_FILENO, POLLIN, 0}, {wake, POLLIN, 0}};
    while (poll(polls, 2, -1) < 0)
        if (errno != EINTR)
            throw EReadError(Msg::ReadError, errno);
    if (polls[1].revents != 0)
        throw EReadError(Msg::ReadError, ECANCELED);
}

}  // namespace

StandardInputCopy::StandardInputCopy(int wake) : file_(std::tmpfile(), &std::fclose)
{
    if (!file_)
        throw EReadError(Msg::ReadError, errno);
    const int fd = fileno(file_.get());
    std::vector<uint8_t> buffer(size_t{1} << 20);
    for (;;) {
        AwaitInput(wake);
        const ssize_t n = read(STDIN_FILENO, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EReadError(Msg::ReadError, errno);
        if (n == 0)
            break;
        const std::span<const uint8_t> bytes(buffer.data(), size_t(n));
        if (!WriteAll(fd, FilePieces(&bytes, 1)))
            throw EReadError(Msg::ReadError, errno);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd);
}
