#pragma once
// The work of one run: every input picture with the file its result goes to, found before any
// picture is read so that conflicting outputs are refused before any work starts.
#include "CommandLine.h"
#include "Picture.h"

#include <stdexcept>
#include <string>
#include <vector>

struct BatchJob {
    std::string input;
    std::string output;
    // The folder the command made the output's name in (-d, or the input's own for a -tinted
    // name): the output is written only inside it. Empty for a file named with -o.
    std::string outputFolder;
    // Bitmap or Jpeg for a picture found in a folder by its content; Unknown for a file named
    // on the command line, which is read by its extension as the window reads it.
    PictureKind kind = PictureKind::Unknown;
};

// An entry of a folder that could not be looked at (a loop of symbolic links, say), with the
// system's reason.
struct UnreadableEntry {
    std::string path;
    std::string reason;
};

struct BatchJobs {
    std::vector<BatchJob> jobs;
    std::vector<std::string> skipped;  // files in folders that hold no picture
    std::vector<UnreadableEntry> unreadable;
};

// A command line whose outputs cannot be written as asked (exit status 2).
class RefusedCommand : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The jobs for the options' inputs and output naming: -o FILE, -d FOLDER (with -r mirroring
// the sub-folders), or NAME-tinted beside each input. Raises RefusedCommand when -o is given
// for more than one picture, when an output would replace an input, or when two inputs would
// write the same output (under one name, or through symbolic links, dangling ones too).
BatchJobs PlanJobs(const BatchOptions& options);

// The kind of picture a file's first bytes show (Bitmap, Jpeg), Unknown for anything else.
PictureKind PictureKindOfContent(const std::string& path);
