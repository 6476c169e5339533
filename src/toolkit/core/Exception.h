#pragma once
// The toolkit's exception classes. Every failure the program reports is one of these,
// carrying the message shown in the standard error box.
#include <stdexcept>
#include <string>
#include <utility>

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

#undef TINTARA_EXCEPTION

// The JPEG decoder failed. The message names only the library's message code, as the window
// shows it; the cause is the library's own text for it, for a command to add to its line.
class EJPEG : public Exception {
public:
    EJPEG(const std::string& message, std::string cause) : Exception(message), cause_(std::move(cause)) {}
    const std::string& Cause() const { return cause_; }

private:
    std::string cause_;
};

// Raises the system's not-enough-memory error (EOSError, code 8): what a picture too large to
// hold, or memory that cannot be had, gives.
[[noreturn]] void RaiseNotEnoughMemory();
