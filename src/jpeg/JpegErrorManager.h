#pragma once
// The error manager of the libjpeg-turbo glue (decoder and encoder). The library reports a
// fatal error through error_exit, which must not return: jump back to the setjmp of the one
// small function that started the library call. Internal to this library.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char errorText[JMSG_LENGTH_MAX] = "";  // the fatal error's text, parameters filled in
    int warning = 0;                        // the first warning's message code, 0 for none
    char warningText[JMSG_LENGTH_MAX] = "";
};

inline void JpegJumpOut(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    cinfo->err->format_message(cinfo, err->errorText);
    std::longjmp(err->jump, 1);
}

// Warnings (damaged or short data, which the decoder fills in) are counted and the first is
// kept with its text, formatted now while its parameters are still those of this message;
// trace messages are dropped.
inline void JpegKeepWarning(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    ++err->pub.num_warnings;
    if (err->warning == 0) {
        err->warning = err->pub.msg_code;
        cinfo->err->format_message(cinfo, err->warningText);
    }
}

inline jpeg_error_mgr* InstallJpegErrorManager(JpegErrorManager& err)
{
    jpeg_error_mgr* pub = jpeg_std_error(&err.pub);
    pub->error_exit = JpegJumpOut;
    pub->emit_message = JpegKeepWarning;
    return pub;
}
