#pragma once
// Picture files of every format read or written here, behind one interface (PictureRows.h):
// the one place that chooses a reader or a writer by format.
#include "ColourRule.h"
#include "ImageFormat.h"
#include "PictureRows.h"

#include <memory>
#include <optional>
#include <string>

// The format of a file's content; nothing when its first bytes show none read here. Raises
// EFOpenError when the file cannot be opened.
std::optional<ImageFormat> FormatOfFile(const std::string& path);

// A reader for the file, chosen by its content, with its shape and metadata read; a file whose
// content shows no format and whose extension names a bitmap or JPEG file is read as the window
// reads it. Raises EFOpenError when it cannot be opened, and EInvalidGraphic naming the cause
// when it is no picture read here (the window's message when its extension names no format
// either) or is damaged (bitmaps and JPEG files: the window's messages).
std::unique_ptr<RowSource> OpenPicture(const std::string& path, MetadataReading reading = MetadataReading::All);

// A writer of the format (one for which Writable() holds).
std::unique_ptr<RowSink> CreatePicture(ImageFormat format, SinkSettings settings);

// The mapping that writes each row as it comes, with no palette form.
RowMapping UnchangedRows();

// The mapping that writes the monotone of each row in the table's tint: every pixel the table's
// colour at its luminance; its palette form is the luminances, indexing the table.
RowMapping MonotoneMapping(const TintTable& table);
