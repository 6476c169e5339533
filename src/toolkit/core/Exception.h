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
TINTARA_EXCEPTION(EOSError, Exception);             // a system call refused

#undef TINTARA_EXCEPTION

// Unknown extension, bad picture data. Besides the message the window shows, it may keep the
// reader's cause in English words (a constant text, for a command to translate), empty when
// none was given.
class EInvalidGraphic : public Exception {
public:
    explicit EInvalidGraphic(const std::string& message, const char* cause = "") : Exception(message), cause_(cause) {}
    const char* Cause() const { return cause_; }

private:
    const char* cause_;
};

// A file could not be read or written. Besides the message the window shows, it keeps the
// system's error number of the call that failed (errno), 0 when no call failed, for a command
// to give the system's reason.
class EStreamError : public Exception {
public:
    explicit EStreamError(const std::string& message, int systemError = 0)
        : Exception(message), systemError_(systemError)
    {
    }
    int SystemError() const { return systemError_; }

private:
    int systemError_;
};

#define TINTARA_STREAM_EXCEPTION(Name)              \
    class Name : public EStreamError {              \
    public:                                         \
        using EStreamError::EStreamError;           \
    }

TINTARA_STREAM_EXCEPTION(EReadError);     // file shorter than its headers
TINTARA_STREAM_EXCEPTION(EWriteError);    // write failed part way
TINTARA_STREAM_EXCEPTION(EFOpenError);    // file cannot be opened
TINTARA_STREAM_EXCEPTION(EFCreateError);  // file cannot be created

#undef TINTARA_STREAM_EXCEPTION

// The error with the system's error number of the call that failed.
template <class Error>
Error Because(const Error& error, int systemError)
{
    return Error(error.Message(), systemError);
}

// Memory for a picture (or its file's bytes) cannot be had: the system's not-enough-memory
// error (EOSError, code 8).
class ENotEnoughMemory : public EOSError {
    using EOSError::EOSError;
};

// The JPEG decoder failed. The message names only the library's message code, as the window
// shows it; the cause is the library's own text for it, for a command to add to its line.
class EJPEG : public Exception {
public:
    EJPEG(const std::string& message, std::string cause) : Exception(message), cause_(std::move(cause)) {}
    const std::string& Cause() const { return cause_; }

private:
    std::string cause_;
};

// Raises ENotEnoughMemory: what a picture too large to hold, or memory that cannot be had, gives.
[[noreturn]] void RaiseNotEnoughMemory();
