/*
 * Turns a decoder message into the EJPEG exception callers raise.
 */
#include "JpegOutcome.h"

#include "Exception.h"
#include "Format.h"
#include "Messages.h"

void RaiseJpegError(const JpegMessage& error)
{
    throw EJPEG(Format(Msg::JpegError, {std::to_string(error.Code)}), error.Text);
}
