#include "StandardStreams.h"

#include "BatchJobs.h"
#include "DescriptorWrites.h"
#include "Exception.h"
#include "FailureTexts.h"
#include "FileWriters.h"
#include "ImageFormat.h"
#include "Messages.h"
#include "Translation.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

const char* const kStandardInputOfNoFormat = Translatable("standard input holds no picture of a format read here");

void HoldStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);  // takes fd, the lowest free
}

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

// One read of standard input once it has bytes, despite interruptions: the count read, 0 at its
// end.
size_t ReadSomeInput(std::span<uint8_t> buffer, int wake)
{
    for (;;) {
        AwaitInput(wake);
        const ssize_t n = read(STDIN_FILENO, buffer.data(), buffer.size());
        if (n >= 0)
            return size_t(n);
        if (errno != EINTR)
            throw EReadError(Msg::ReadError, errno);
    }
}

// Reads from standard input into the buffer until it is full or the input ends; the count read.
size_t ReadStandardInput(std::span<uint8_t> buffer, int wake)
{
    size_t count = 0;
    while (count < buffer.size()) {
        const size_t n = ReadSomeInput(buffer.subspan(count), wake);
        if (n == 0)
            break;
        count += n;
    }
    return count;
}

}  // namespace

StandardInputCopy::StandardInputCopy(int wake) : file_(nullptr, &std::fclose)
{
    std::vector<uint8_t> buffer(size_t{1} << 20);
    size_t count = ReadStandardInput(std::span(buffer).first(kFormatHeadSize), wake);
    if (!FormatOfContent(std::span(buffer).first(count)))
        throw EInvalidGraphic(kStandardInputOfNoFormat);
    file_.reset(std::tmpfile());
    if (!file_)
        throw EReadError(Msg::ReadError, errno);
    const int fd = fileno(file_.get());
    // What comes is copied as it comes, so that a slow writer's bytes are not held back.
    for (; count > 0; count = ReadSomeInput(buffer, wake)) {
        const std::span<const uint8_t> bytes(buffer.data(), count);
        if (!WriteAll(fd, FilePieces(&bytes, 1)))
            throw EReadError(Msg::ReadError, errno);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd);
}
