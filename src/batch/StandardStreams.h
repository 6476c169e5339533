#pragma once
// Standard input and output as picture files: an input of "-" is read from standard input, and
// -o - writes to standard output.
#include "CommandLine.h"
#include "FileTarget.h"

#include <cstdio>
#include <memory>
#include <string>

// Opens /dev/null on each of descriptors 0 to 2 that is closed, so that no file of the command's
// own takes its number (a picture for -o - written into the copy of standard input, say). It is
// opened for writing in place of standard input and for reading in place of the two others, so
// that using such a stream still fails, as using a closed one does. Called first thing.
void HoldStandardDescriptors();

// Raises RefusedCommand for -o - when standard output is a terminal, which shows no picture.
void RefuseTerminalOutput(const BatchOptions& options);

// The file the output named `output` is written to: standard output for "-", whose writes give
// up once `wake` is readable.
OutputPath OutputFor(const std::string& output, const std::string& folder, int wake);

// Standard input whose first bytes show no format read here.
extern const char* const kStandardInputOfNoFormat;

// A copy of standard input in an unnamed temporary file, for readers that read at any offset,
// which a pipe cannot be read at; removed when the copy is destroyed. Its first bytes are looked
// at before anything is copied: input that starts with no picture format's signature raises
// EInvalidGraphic (kStandardInputOfNoFormat) at once. Raises EReadError (with the system's
// error) when standard input cannot be read or there is no room for the copy, and (ECANCELED)
// as soon as `wake` is readable while it waits for standard input.
class StandardInputCopy {
public:
    explicit StandardInputCopy(int wake);
    // A name that opens the copy.
    const std::string& Path() const { return path_; }

private:
    std::unique_ptr<FILE, int (*)(FILE*)> file_;
    std::string path_;
};
