#pragma once
// One file's content replaced as a whole: the new content is written into a temporary file and
// put in place only once it is complete, by a rename where that is harmless, otherwise by a copy
// over the old file under an exclusive lock (see WriteFileAtomically).
#include "FileDescriptor.h"
#include "FileTarget.h"
#include "FileLocation.h"

#include <sys/stat.h>

#include <string>

class FileReplacement {
public:
    // Finds the file, checks that it may be written and makes the temporary file. Raises
    // EFCreateError, or EOutsideFolder, with nothing touched.
    FileReplacement(const OutputPath& path, FlushPolicy flush);
    // Removes the temporary file unless it was put in place.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The temporary file the whole new content goes into, from its start.
    int Fd() const { return temporary_.Get(); }
    // Whether the temporary file itself goes to the disk before it is put in place, so that a
    // writer may start its writeback early.
    bool FlushesTemporary() const { return flushed_ && !inPlace_; }

    // Puts the content in place. Raises EWriteError when it cannot be written to the disk, and
    // EFCreateError when the file changed so that it can no longer be replaced.
    void Commit();

private:
    void MakeTemporary();
    void Rename();
    void CopyInPlace();

    EFCreateError cannotCreate_;
    FileLocation location_;
    struct stat old_ {};
    bool exists_ = false;
    bool inPlace_ = false;  // copied over the old file rather than renamed over it
    bool flushed_ = true;   // the new content goes to the disk before Commit returns
    FileDescriptor temporary_;
    std::string temporaryName_;  // a temporary file with a name in the folder, until renamed
};
