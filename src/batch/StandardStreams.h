#pragma once
// Standard input and output as picture files: an input of "-" is read from standard input, and
// -o - writes to standard output.
#include "CommandLine.h"
#include "FileTarget.h"

#include <cstdio>
#include <memory>
#include <string>

// Raises RefusedCommand for -o - when standard output is a terminal, which shows no picture.
void RefuseTerminalOutput(const BatchOptions& options);

// The file the output named `output` is written to: standard output for "-", whose writes give
// up once `wake` is readable.
OutputPath OutputFor(const std::string& output, const std::string& folder, int wake);

// A copy of standard input in an unnamed temporary file, for readers that read at any offset,
// which a pipe cannot be read at; removed when the copy is destroyed. Raises EReadError (with
// the system's error) when standard input cannot be read or there is no room for the copy, and
// (ECANCELED) as soon as `wake` is readable while it waits for standard input.
class StandardInputCopy {
public:
    explicit StandardInputCopy(int wake);
    // A name that opens the copy.
    const std::string& Path() const { return path_; }

private:
    std::unique_ptr<FILE, int (*)(FILE*)> file_;
    std::string path_;
};
