/*
 * Turns a caught failure into the one line the command prints: the quoted input name, then what
 * could not be done and its cause. Text tries the failure's types in a fixed order, and the first
 * that matches gives the text. A failure that matches none keeps its own message, with the
 * output's or input's name in it quoted and the window's and imageio's texts translated by
 * PictureText, plus an EInvalidGraphic's cause when it has one.
 */
#include "FailureText.h"

#include "Bitmap.h"
#include "Exception.h"
#include "FailureTexts.h"
#include "FileTarget.h"
#include "Format.h"
#include "Messages.h"
#include "Picture.h"
#include "QuotedName.h"
#include "StandardStreams.h"
#include "Translation.h"

#include <cstring>
#include <new>

namespace {

// The system's reason for the error number, in the user's language.
std::string Reason(int systemError) { return std::strerror(systemError); }

// The text and the system's reason for the error; `noReason` where no call failed.
std::string WithReason(const std::string& text, const EStreamError& error, const std::string& noReason = {})
{
    // A system error number wins; with none, `noReason` is added when given, so an EFOpenError
    // without one reads "cannot open: not a regular file".
    if (error.SystemError() != 0)
        return text + ": " + Reason(error.SystemError());
    return noReason.empty() ? text : text + ": " + noReason;
}

std::string Shown(const std::string& name) { return name == kStandardStream ? Tr("standard output") : QuotedName(name); }

// The window's messages of a file that is no picture read here, and imageio's own texts, in the
// user's language.
std::string PictureText(const std::string& message, const std::string& input)
{
    // The window's message is rebuilt from the input's extension and compared whole, so only an
    // exact match is reworded; an empty extension gets the text that names neither format nor
    // extension.
    if (const std::string extension = FileExtension(input); message == Format(Msg::UnknownExtension, {extension}))
        return extension.empty() ? Tr("no picture read here: its content shows no format and its name no extension")
                                 : Format(Tr("no picture format read here has the extension .%s"), {extension});
    if (message == Msg::InvalidBitmap)
        return Tr("not a valid bitmap");
    if (message == Msg::InvalidIcon)
        return Tr("not a valid icon");
    if (message == Msg::InvalidMetafile)
        return Tr("not a valid metafile");
    // Only the known prefix is translated; whatever the message carries after it is kept as it
    // stands.
    for (const char* own : {kContentOfNoFormat, kTiffExifNotAdded, kStandardInputOfNoFormat, kWebpNotEncoded, kWebpTooLarge})
        if (message.starts_with(own))
            return Tr(own) + message.substr(std::strlen(own));
    return message;
}

std::string Text(const std::exception& failure, const std::string& input, const std::string& output)
{
    // The order matters: an EJPEG with an empty cause, or an EWriteError without a system error,
    // falls through to the generic text.
    if (dynamic_cast<const EPictureTooLarge*>(&failure))
        return Format(Tr("the picture is larger than the bound: a picture's pixels may take at most %d MiB"),
                      {std::to_string(TBitmap::MaxPixelBytes >> 20)});
    if (dynamic_cast<const ENotEnoughMemory*>(&failure) || dynamic_cast<const std::bad_alloc*>(&failure))
        return Tr("not enough memory");
    if (const auto* jpeg = dynamic_cast<const EJPEG*>(&failure); jpeg && !jpeg->Cause().empty())
        return "JPEG: " + jpeg->Cause();
    if (dynamic_cast<const EOutsideFolder*>(&failure))
        return WithNameQuoted(failure.what(), {output});
    if (const auto* temporary = dynamic_cast<const ETemporaryFolder*>(&failure))
        return WithReason(Format(Tr("cannot create %s: no temporary file can be made in the temporary folder %s"),
                                 {Shown(output), QuotedName(temporary->Folder())}),
                          *temporary);
    if (const auto* create = dynamic_cast<const EFCreateError*>(&failure))
        return WithReason(Format(Tr("cannot create %s"), {Shown(output)}), *create, Tr("not a regular file"));
    if (const auto* open = dynamic_cast<const EFOpenError*>(&failure))
        return WithReason(Tr("cannot open"), *open, Tr("not a regular file"));
    if (const auto* write = dynamic_cast<const EWriteError*>(&failure); write && write->SystemError() != 0)
        return WithReason(Format(Tr("error writing %s"), {Shown(output)}), *write);
    if (const auto* read = dynamic_cast<const EReadError*>(&failure))
        return WithReason(Tr("error reading"), *read,
                          Tr("the file ends within its headers"));
    // The output is tried before the input, and only the first name found in the message is
    // quoted.
    const std::string text = PictureText(WithNameQuoted(failure.what(), {output, input}), input);
    if (const auto* invalid = dynamic_cast<const EInvalidGraphic*>(&failure); invalid && *invalid->Cause())
        return text + ": " + Tr(invalid->Cause());
    return text;
}

}  // namespace

std::string FailureText(const std::exception& failure, const BatchJob& job)
{
    return QuotedName(job.input) + ": " + Text(failure, job.input, job.output);
}

// The output passed is empty, and WithNameQuoted skips empty names, so only the input can be
// quoted here.
std::string ReadFailureText(const std::exception& failure, const std::string& input)
{
    return QuotedName(input) + ": " + Text(failure, input, {});
}
