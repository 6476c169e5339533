#pragma once
// Where a file to be written lies: the folder that holds it, open, and its name there. Every
// later step works on the two, so a link planted on the way after the name was resolved cannot
// lead a write elsewhere.
#include "FileDescriptor.h"
#include "FileTarget.h"

#include <string>

struct FileLocation {
    FileDescriptor folder;  // opened with O_PATH
    std::string name;       // no symbolic link, unless a name the user gave loops
};

// Resolves a name as OutputPath describes: a name the user gave with its links followed, a made
// name inside its folder (beneath its descriptor when it was opened once), whose missing folders
// are made. Raises EFCreateError (with the path) when the folder cannot be opened or made, or a
// name the user gave leads to something other than a regular file (no system error then, EISDIR
// for a folder), and EOutsideFolder for a made name that leads out of its folder or to no file.
FileLocation Locate(const OutputPath& path);
