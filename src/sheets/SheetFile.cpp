/*
 * Turns a drawing callback into a file. For a PDF, WriteSheet uses a surface whose drawing is
 * scaled from units to points and collected in memory. For other formats it uses an RGB24 image
 * surface at the raster resolution, whose pixels go row by row to the picture writers. Draw paints
 * the page white, runs the callback and raises any cairo error through Check. The label helpers
 * place text by the font's ascent, so the y they are given is the top of the text.
 */
#include "SheetFile.h"

#include "FileWriters.h"
#include "Picture.h"
#include "PictureFiles.h"

#include <cairo-pdf.h>

#include <cctype>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

void Check(cairo_status_t status)
{
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("cairo: ") + cairo_status_to_string(status));
}

void Draw(cairo_surface_t* surface, double scale, const SheetDrawing& draw)
{
    const Context cr(cairo_create(surface), cairo_destroy);
    // The scale is set before painting so the callback draws in units.
    cairo_scale(cr.get(), scale, scale);
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    draw(cr.get());
    // Cairo errors on a context stay latched rather than being raised, so one check after all the
    // drawing catches any of them.
    Check(cairo_status(cr.get()));
}

ImageFormat RasterFormat(SheetFormat format)
{
    switch (format) {
    case SheetFormat::Tiff: return ImageFormat::Tiff;
    case SheetFormat::Jpeg: return ImageFormat::Jpeg;
    // Png and Pdf both fall through to the PNG writer.
    case SheetFormat::Png:
    case SheetFormat::Pdf: break;
    }
    return ImageFormat::Png;
}

// The page's 32-bit pixels (blue, green, red, unused on this little-endian machine) handed to
// the format's writer as rows of blue, green, red.
void WriteRaster(const std::string& path, SheetFormat format, int unitsWide, int unitsHigh, int dpi,
                 const SheetDrawing& draw)
{
    // Integer division, so rasterDpi must divide 300; 150 dpi gives a scale of 2, and a
    // 2480x3508-unit page becomes 1240x1754 pixels.
    const int scale = int(kSheetDpi) / dpi;
    const int width = unitsWide / scale, height = unitsHigh / scale;
    const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
    // A failed surface is caught here, before any drawing.
    Check(cairo_surface_status(surface.get()));
    Draw(surface.get(), 1.0 / scale, draw);
    // Flushed so that all pending drawing has reached the pixel data read below.
    cairo_surface_flush(surface.get());
    const uint8_t* pixels = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    PictureMetadata metadata;
    metadata.dpiX = metadata.dpiY = dpi;
    SinkSettings sink{OutputPath(path), {width, height, false, std::nullopt}, metadata, UnchangedRows(), std::nullopt,
                      FlushPolicy::WhenReplacing};
    CreatePicture(RasterFormat(format), std::move(sink))->Write([&](const RowTaker& take) {
        std::vector<uint8_t> row(3 * size_t(width));
        const uint8_t* rows[] = {row.data()};
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = pixels + size_t(y) * stride;
            for (int x = 0; x < width; ++x)
                std::copy_n(in + 4 * x, 3, &row[3 * size_t(x)]);
            // A false return from the writer stops the rows early.
            if (!take({y, y + 1, rows}))
                return;
        }
    });
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length)
{
    // Cairo streams the PDF in pieces, and each piece is appended to the byte vector.
    static_cast<std::vector<uint8_t>*>(closure)->insert(static_cast<std::vector<uint8_t>*>(closure)->end(), data,
                                                        data + length);
    return CAIRO_STATUS_SUCCESS;
}

void WritePdf(const std::string& path, int width, int height, const SheetDrawing& draw)
{
    // 72 points an inch over 300 units an inch is 0.24 points a unit, so a 2480-unit sheet is
    // 595.2 points wide.
    constexpr double kPointsPerPixel = 72 / kSheetDpi;
    std::vector<uint8_t> bytes;
    {
        const Surface surface(cairo_pdf_surface_create_for_stream(Append, &bytes, width * kPointsPerPixel,
                                                                  height * kPointsPerPixel),
                              cairo_surface_destroy);
        Check(cairo_surface_status(surface.get()));
        Draw(surface.get(), kPointsPerPixel, draw);
        // Finishing makes cairo emit the rest of the PDF, so the status is checked again for
        // errors that show only there.
        cairo_surface_finish(surface.get());
        Check(cairo_surface_status(surface.get()));
    }
    // The file is written only after the whole PDF has been built in memory.
    WriteFileWhole(OutputPath(path), bytes, FlushPolicy::WhenReplacing);
}

}  // namespace

std::optional<SheetFormat> SheetFormatFor(const std::string& path)
{
    std::string extension = FileExtension(path);
    // Lowercased byte by byte, so PNG and Png match as well.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "png")
        return SheetFormat::Png;
    if (extension == "tif" || extension == "tiff")
        return SheetFormat::Tiff;
    if (extension == "jpg" || extension == "jpeg")
        return SheetFormat::Jpeg;
    if (extension == "pdf")
        return SheetFormat::Pdf;
    return std::nullopt;
}

void WriteSheet(const std::string& path, SheetFormat format, int width, int height, int rasterDpi,
                const SheetDrawing& draw)
{
    if (format == SheetFormat::Pdf)
        WritePdf(path, width, height, draw);
    else
        WriteRaster(path, format, width, height, rasterDpi, draw);
}

double PixelsPerUnit(SheetFormat format, int rasterDpi)
{
    // 150 / 300 gives 0.5 raster pixels a unit; a PDF counts one a unit.
    return format == SheetFormat::Pdf ? 1 : rasterDpi / kSheetDpi;
}

void UseLabelFont(cairo_t* cr, double size)
{
    cairo_select_font_face(cr, "IPAGothic", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

void Label(cairo_t* cr, const std::string& text, double x, double y)
{
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    // Moved down by the ascent because cairo places text on its baseline.
    cairo_move_to(cr, x, y + font.ascent);
    cairo_show_text(cr, text.c_str());
}

void CentredLabel(cairo_t* cr, const std::string& text, double x, double y)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // Centred on the advance width, the distance the pen moves.
    Label(cr, text, x - extents.x_advance / 2, y);
}
