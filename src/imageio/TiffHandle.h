#pragma once
// A libtiff handle whose errors and warnings are kept as text instead of printed, for the TIFF
// reader (a file) and writer (memory).
#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TiffHandle {
public:
    // Opens a file for reading, without mapping it into memory; Get() is null when it does not
    // open, with the cause in LastError().
    static std::unique_ptr<TiffHandle> Read(const std::string& path);
    // Opens a TIFF file in memory for writing; Bytes() holds it after Close().
    static std::unique_ptr<TiffHandle> WriteToMemory();

    ~TiffHandle();
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    TIFF* Get() const { return tif_; }
    // The library's last error message; empty when it gave none.
    const std::string& LastError() const { return error_; }
    // The library's first warning since the last call of ForgetWarnings (or the opening);
    // empty when it gave none.
    const std::string& FirstWarning() const { return warning_; }
    void ForgetWarnings() { warning_.clear(); }
    void Close();
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }

private:
    TiffHandle() = default;
    static int OnError(TIFF*, void* self, const char* module, const char* format, va_list args);
    static int OnWarning(TIFF*, void* self, const char* module, const char* format, va_list args);
    static std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> Options(TiffHandle* self);

    // The memory file's procedures.
    static tmsize_t ReadProc(thandle_t, void*, tmsize_t);
    static tmsize_t WriteProc(thandle_t self, void* data, tmsize_t size);
    static toff_t SeekProc(thandle_t self, toff_t offset, int whence);
    static int CloseProc(thandle_t) { return 0; }
    static toff_t SizeProc(thandle_t self);

    TIFF* tif_ = nullptr;
    std::string error_;
    std::string warning_;
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};
