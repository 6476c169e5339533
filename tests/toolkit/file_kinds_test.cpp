// What the file writers write into: a new file or a regular file that a file system stores.
// Anything else is refused before anything is written into it, with no system error (a folder
// with EISDIR): a device, a pipe reached through /proc/self/fd as /dev/stdout reaches one, and a
// file of /proc, which shows as a regular file.
#include "Exception.h"
#include "FileWriters.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Text(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FileKinds, WhatIsNoStoredRegularFileIsRefusedUnwritten)
{
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC), 0);
    const std::string comm = Text("/proc/self/comm");
    const struct {
        std::string path;
        int systemError;
    } cases[] = {
        {"/dev/null", 0},
        {"/proc/self/fd/" + std::to_string(pipeFds[1]), 0},
        {"/proc/self/comm", 0},
        {std::filesystem::temp_directory_path().string(), EISDIR},
    };
    const std::string content = "new-name\n";
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            WriteFileWhole(c.path, bytes);
            ADD_FAILURE() << "written";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.SystemError(), c.systemError);
        } catch (const Exception& e) {
            ADD_FAILURE() << "not refused, but failed while written: " << e.Message();
        }
    }
    char byte;
    EXPECT_EQ(read(pipeFds[0], &byte, 1), -1) << "bytes went into the pipe";
    EXPECT_EQ(Text("/proc/self/comm"), comm);
    close(pipeFds[0]);
    close(pipeFds[1]);
}

}  // namespace
