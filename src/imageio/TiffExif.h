#pragma once
// The EXIF tags of TIFF files, through exiv2: in a TIFF file they share the picture's own
// directory (and its EXIF and GPS sub-directories), so they are read and written with a library
// that knows which tags describe the picture and which describe its storage.
#include "FileIO.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The file's EXIF tags in their TIFF form, without those of its storage (strips, samples, ...);
// empty when it has none, or when they do not read.
std::vector<uint8_t> ReadTiffExif(const std::string& path);

// Writes the TIFF file with the EXIF tags added in place of `path`, as WriteFileAtomically does;
// where the file already has a tag, its own value is kept. The file's bytes are let go as soon
// as the library holds its copy. Raises EWriteError when the tags cannot be added, and the file
// writer's errors.
void WriteTiffWithExif(const OutputPath& path, std::vector<uint8_t> tiff, std::span<const uint8_t> exif,
                       FlushPolicy flush);
