#pragma once
// The work of one run: every input picture with the file its result goes to, found before any
// picture is read so that conflicting outputs are refused before any work starts.
#include "CommandLine.h"

#include <stdexcept>
#include <string>
#include <vector>

struct BatchJob {
    std::string input;
    std::string output;
    // The folder the command made the output's name in (-d, or the input's own for a -tinted
    // name): the output is written only inside it. Empty for a file named with -o.
    std::string outputFolder;
};

// An entry of a folder that could not be looked at (a loop of symbolic links, say), with the
// system's reason.
struct UnreadableEntry {
    std::string path;
    std::string reason;
};

// A file that is not converted, and why.
struct SkippedFile {
    enum class Reason {
        NoPictureExtension,  // in a folder, with an extension that names no format read here
        OwnOutput,           // a name this command writes (a -tinted name, -o, or under -d)
        OutputExists,        // its output exists and --no-clobber keeps it
    };
    std::string path;
    Reason reason;
};

struct BatchJobs {
    // -d's folder, which every output is made beneath; empty without -d.
    std::string outputFolder;
    std::vector<BatchJob> jobs;
    std::vector<SkippedFile> skipped;
    std::vector<UnreadableEntry> unreadable;
    std::vector<std::string> emptyFolders;  // folders given in which no picture was found
};

// A command line whose outputs cannot be written as asked (exit status 2).
class RefusedCommand : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The jobs for the options' inputs and output naming (every file in a folder whose extension
// names a picture format read here is an input, whatever it holds): -o FILE, -d FOLDER (with -r mirroring
// the sub-folders), or NAME-tinted beside each input. The command's own outputs are never
// inputs, so that a second run on a folder does what the first did: a file that is the output
// of another input, and every file under the -d folder, is skipped. With --no-clobber, an input
// whose output exists is skipped. Raises RefusedCommand when -o is given for more than one
// picture, when an output would replace an input, or when two inputs would write the same
// output (under one name, or through symbolic links, dangling ones too).
BatchJobs PlanJobs(const BatchOptions& options);
