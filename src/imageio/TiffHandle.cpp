/*
 * Opens libtiff handles whose error and warning callbacks store their text in the handle itself,
 * either on a file or on a memory buffer that the write, seek and size procedures below maintain.
 * Each open passes the handle's own pointer as user data, so the handle must exist before the
 * library is opened on it.
 */
#include "TiffHandle.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> TiffHandle::Options(TiffHandle* self)
{
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    // The options object is freed once the open call's full expression ends; the callbacks keep
    // only the handle pointer.
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, self);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, self);
    return options;
}

std::unique_ptr<TiffHandle> TiffHandle::Read(const std::string& path)
{
    std::unique_ptr<TiffHandle> handle(new TiffHandle);
    handle->tif_ = TIFFOpenExt(path.c_str(), "rm", Options(handle.get()).get());
    return handle;
}

std::unique_ptr<TiffHandle> TiffHandle::WriteToMemory()
{
    std::unique_ptr<TiffHandle> handle(new TiffHandle);
    handle->tif_ = TIFFClientOpenExt("memory", "w", handle.get(), ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                     nullptr, nullptr, Options(handle.get()).get());
    return handle;
}

TiffHandle::~TiffHandle() { Close(); }

void TiffHandle::Close()
{
    if (tif_)
        TIFFClose(tif_);
    // Clearing the pointer lets the destructor run after an explicit Close without closing twice.
    tif_ = nullptr;
}

int TiffHandle::OnError(TIFF*, void* self, const char*, const char* format, va_list args)
{
    char text[256];
    // Longer messages are cut to 255 characters; each error overwrites the last, so only the
    // latest is kept.
    std::vsnprintf(text, sizeof text, format, args);
    static_cast<TiffHandle*>(self)->error_ = text;
    return 1;
}

int TiffHandle::OnWarning(TIFF*, void* self, const char*, const char* format, va_list args)
{
    std::string& warning = static_cast<TiffHandle*>(self)->warning_;
    // Later warnings are dropped until ForgetWarnings clears the text.
    if (warning.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        warning = text;
    }
    return 1;
}

tmsize_t TiffHandle::ReadProc(thandle_t, void*, tmsize_t) { return 0; }

tmsize_t TiffHandle::WriteProc(thandle_t self, void* data, tmsize_t size)
{
    TiffHandle& h = *static_cast<TiffHandle*>(self);
    // A write past the end, after a seek beyond it, grows the buffer; resize zero-fills any gap.
    if (h.position_ + size_t(size) > h.bytes_.size())
        h.bytes_.resize(h.position_ + size_t(size));
    std::memcpy(h.bytes_.data() + h.position_, data, size_t(size));
    h.position_ += size_t(size);
    return size;
}

toff_t TiffHandle::SeekProc(thandle_t self, toff_t offset, int whence)
{
    TiffHandle& h = *static_cast<TiffHandle*>(self);
    // Any whence other than SEEK_CUR or SEEK_END counts from 0; for example, SEEK_END with offset
    // 0 on 100 bytes moves to 100.
    const toff_t base = whence == SEEK_CUR ? h.position_ : whence == SEEK_END ? h.bytes_.size() : 0;
    h.position_ = size_t(base + offset);
    return h.position_;
}

toff_t TiffHandle::SizeProc(thandle_t self) { return static_cast<TiffHandle*>(self)->bytes_.size(); }
