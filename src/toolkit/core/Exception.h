#pragma once
// The toolkit's exception classes. Every failure the program reports is one of these,
// carrying the message shown in the standard error box.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

#define TINTARA_EXCEPTION(Name, Base)                                   \
    class Name : public Base {                                          \
    public:                                                             \
        explicit Name(const std::string& message) : Base(message) {}    \
    }

TINTARA_EXCEPTION(EConvertError, Exception);        // text to number, graphic assignment
TINTARA_EXCEPTION(ERegistryException, Exception);   // settings store
TINTARA_EXCEPTION(EInvalidGraphic, Exception);      // unknown extension, bad picture data
TINTARA_EXCEPTION(EStreamError, Exception);
TINTARA_EXCEPTION(EReadError, EStreamError);        // file shorter than its headers
TINTARA_EXCEPTION(EWriteError, EStreamError);       // write failed part way
TINTARA_EXCEPTION(EFOpenError, EStreamError);       // file cannot be opened
TINTARA_EXCEPTION(EFCreateError, EStreamError);     // file cannot be created
TINTARA_EXCEPTION(EOSError, Exception);             // a system call refused
TINTARA_EXCEPTION(EJPEG, Exception);                // the JPEG decoder failed

#undef TINTARA_EXCEPTION

// Raises the system's not-enough-memory error (EOSError, code 8): what a picture too large to
// hold, or memory that cannot be had, gives.
[[noreturn]] void RaiseNotEnoughMemory();
