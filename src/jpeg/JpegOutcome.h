#pragma once
// What a JPEG decoding met: the fatal error that stopped it, and the first warning about damaged
// or cut-short data, which the decoder makes good by filling in what is missing.
#include <string>

// A message of the decoder: the library's message code (err->msg_code) or one of the glue's
// own below, and its text in the library's words with its parameters filled in. Code 0: none.
struct JpegMessage {
    int Code = 0;
    std::string Text;
};

// Raises EJPEG with the message: "JPEG error #" and its message code, with the library's text of
// it as the cause.
[[noreturn]] void RaiseJpegError(const JpegMessage& error);

// What a decoding met: the fatal error that ended it (Code 0 when it finished), and the first
// warning (Code 0 when there was none).
struct JpegOutcome {
    JpegMessage Error;
    JpegMessage Warning;
};

// A file may have at most this many scans: each scan costs a pass over the whole picture, so a
// small file repeating one scan thousands of times would hold a decoder for minutes. Encoders
// write about ten; the limit is the one libjpeg-turbo's TurboJPEG interface sets.
inline constexpr int JpegMostScans = 500;
// The error of a file with more scans: a message code of the glue's own, registered with the
// library as an add-on message (numbered from 1000, after the library's own codes, as its
// programs number theirs).
inline constexpr int JpegTooManyScans = 1000;
// The error code of a decoding that its receiver of rows stopped (no message code of the
// library).
inline constexpr int JpegStopped = -1;
