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
};

inline void JpegJumpOut(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings (damaged or short data) are ignored: the decoder fills what is missing.
inline void JpegIgnoreMessage(j_common_ptr, int) {}

inline jpeg_error_mgr* InstallJpegErrorManager(JpegErrorManager& err)
{
    jpeg_error_mgr* pub = jpeg_std_error(&err.pub);
    pub->error_exit = JpegJumpOut;
    pub->emit_message = JpegIgnoreMessage;
    return pub;
}
