/*
 * Builds a ring-around sheet. The input is decoded and shrunk once to the box size. Then, for each
 * grid cell whose tint lies on the tint plane, the shrunk picture is toned through that tint's
 * table into a cairo surface and drawn at its own pixels. Every cell gets its label underneath,
 * and a title and a step wedge of the centre tint complete the page. CellPlacesFor lays out the
 * boxes from the sheet constants, and FitInBox and DrawPicture use the same pixels per unit so the
 * picture fits its box.
 */
#include "RingAround.h"

#include "AreaMean.h"
#include "Monotone.h"
#include "PictureFiles.h"
#include "StepWedge.h"
#include "ToneCurve.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int kMargin = 64;
constexpr int kGap = 24;
constexpr int kTitleHeight = 70;
constexpr int kLabelHeight = 48;
// The wedge sits on the bottom margin; the cells fill the height between the title and a gap above
// the wedge.
constexpr int kWedgeTop = kSheetHeight - kMargin - kWedgeHeight;
constexpr double kTitleSize = 36;

// The picture shrunk to fit the boxes, blue, green, red a pixel.
AreaMean ShrunkPicture(const std::string& input, const CellPlaces& places, double pixelsPerUnit)
{
    const std::unique_ptr<RowSource> source = OpenPicture(input);
    const PictureShape& shape = source->Shape();
    const PictureSize size = FitInBox(shape.width, shape.height, places, pixelsPerUnit);
    AreaMean shrunk(shape.width, shape.height, size.width, size.height);
    // Returning true lets the read continue. The unordered setting is possible because AreaMean
    // accepts distinct rows in any order.
    source->Read(
        [&](const RowBand& band) {
            for (int y = band.from; y < band.to; ++y)
                shrunk.Take(y, band.colour[y - band.from]);
            return true;
        },
        {true, true});  // bands in any order, decoded on the spare processors
    // Runs only after Read has returned, when every row has been taken.
    shrunk.Finish();
    return shrunk;
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The shrunk picture toned with the table, as a cairo picture.
Surface TonedCell(const AreaMean& picture, const TintTable& table)
{
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.Width(), picture.Height()),
                    cairo_surface_destroy);
    // Flushed before the pixel data is touched directly and marked dirty afterwards, as cairo
    // requires for direct access to an image surface.
    cairo_surface_flush(surface.get());
    uint8_t* pixels = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    std::vector<uint8_t> row(3 * size_t(picture.Width()));
    for (int y = 0; y < picture.Height(); ++y) {
        MonotoneRow(picture.Row(y), row.data(), picture.Width(), table);
        uint8_t* out = pixels + size_t(y) * stride;
        for (int x = 0; x < picture.Width(); ++x)
            std::copy_n(&row[3 * size_t(x)], 3, out + 4 * x);
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// "CB,CR", and the sample's name where the tint is one.
std::string CellLabel(Tint tint)
{
    std::string label = TintText(tint);
    // A tint equal to more than one sample gets every matching name.
    for (const SampleTint& sample : kSampleTints)
        if (sample.tint == tint)
            label += std::string(" ") + sample.englishName;
    return label;
}

TintTable TableFor(Tint tint, int neutralEnds)
{
    return BuildToneTable({tint, tint, 0, neutralEnds});
}

// The cell's picture at its own pixels, at the top of the box and centred across it in whole
// pixels.
void DrawPicture(cairo_t* cr, cairo_surface_t* cell, int x, int y, int boxPixels, double pixelsPerUnit)
{
    const int width = cairo_image_surface_get_width(cell), height = cairo_image_surface_get_height(cell);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1 / pixelsPerUnit, 1 / pixelsPerUnit);
    // Integer division keeps the offset on a whole pixel, so nearest filtering copies pixels one
    // to one; a 1380-pixel box with a 1001-pixel picture gives an offset of 189.
    cairo_set_source_surface(cr, cell, (boxPixels - width) / 2, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, (boxPixels - width) / 2, 0, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
}

void DrawCells(cairo_t* cr, const AreaMean& picture, const RingAround& sheet, const CellPlaces& places,
               double pixelsPerUnit)
{
    UseLabelFont(cr, std::min(28.0, places.boxWidth / 6.0));
    // Truncated to whole pixels the same way FitInBox sizes the box, so the centring matches the
    // shrunk width.
    const int boxPixels = int(places.boxWidth * pixelsPerUnit);
    for (int row = 0; row < sheet.grid; ++row)
        for (int column = 0; column < sheet.grid; ++column) {
            const Tint tint = CellTint(sheet, column, row);
            const int x = places.Left(column), y = places.Top(row);
            // Cells whose tint lies off the plane get no picture, only their label.
            if (InTintPlane(tint)) {
                const Surface cell = TonedCell(picture, TableFor(tint, sheet.neutralEnds));
                DrawPicture(cr, cell.get(), x, y, boxPixels, pixelsPerUnit);
            }
            cairo_set_source_rgb(cr, 0, 0, 0);
            // The label sits 8 units below the picture, whose shrunk height is converted back to
            // units.
            CentredLabel(cr, CellLabel(tint), x + places.boxWidth / 2.0, y + picture.Height() / pixelsPerUnit + 8);
        }
}

}  // namespace

Tint CellTint(const RingAround& sheet, int column, int row)
{
    const int middle = sheet.grid / 2;
    // The middle column and row hold the centre tint; with grid 5 and step 8, column 0 is the
    // centre Cb - 16 and column 4 is the centre Cb + 16.
    return {sheet.centre.Cb + (column - middle) * sheet.step, sheet.centre.Cr + (row - middle) * sheet.step};
}

CellPlaces CellPlacesFor(int grid)
{
    const int width = kSheetWidth - 2 * kMargin, height = kWedgeTop - kGap - (kMargin + kTitleHeight);
    const int rowHeight = (height - (grid - 1) * kGap) / grid;
    const auto even = [](int units) { return units / 2 * 2; };
    // Both sizes are rounded down to even units. For grid 5 the width is (2352 - 96) / 5 = 451,
    // made 450, and a row height of 578 leaves a box 530 high above the 48-unit label band.
    return {grid, even((width - (grid - 1) * kGap) / grid), even(rowHeight - kLabelHeight)};
}

int CellPlaces::Left(int column) const
{
    return kMargin + column * (boxWidth + kGap);
}

int CellPlaces::Top(int row) const
{
    return kMargin + kTitleHeight + row * (boxHeight + kLabelHeight + kGap);
}

PictureSize FitInBox(int width, int height, const CellPlaces& places, double pixelsPerUnit)
{
    // The box is truncated to whole pixels, as in DrawCells, so the picture never overflows it.
    const double boxWidth = int(places.boxWidth * pixelsPerUnit), boxHeight = int(places.boxHeight * pixelsPerUnit);
    // Capped at 1 so a picture never grows; a 4000x3000 picture in a 225x265-pixel box scales by
    // 225/4000 to 225x169.
    const double scale = std::min({1.0, boxWidth / width, boxHeight / height});
    // The clamp keeps each side at least 1 pixel for very thin pictures and no larger than the
    // source.
    return {std::clamp(int(std::lround(width * scale)), 1, width), std::clamp(int(std::lround(height * scale)), 1, height)};
}

void WriteRingAround(const std::string& input, const std::string& sheetPath, SheetFormat format, const RingAround& sheet)
{
    const CellPlaces places = CellPlacesFor(sheet.grid);
    // For a PDF this is one pixel a unit, so the picture shrinks to the box size in units; at 150
    // dpi it is half that.
    const double pixelsPerUnit = PixelsPerUnit(format, kRingAroundRasterDpi);
    const AreaMean picture = ShrunkPicture(input, places, pixelsPerUnit);
    const std::string title = std::filesystem::path(input).filename().string() + "   Cb, Cr \xC2\xB1 " + std::to_string(sheet.step);
    WriteSheet(sheetPath, format, kSheetWidth, kSheetHeight, kRingAroundRasterDpi, [&](cairo_t* cr) {
        UseLabelFont(cr, kTitleSize);
        cairo_set_source_rgb(cr, 0, 0, 0);
        Label(cr, title, kMargin, kMargin);
        DrawCells(cr, picture, sheet, places, pixelsPerUnit);
        // Centred across the sheet: (2480 - 21 * 112) / 2 puts the wedge 64 units from the left.
        DrawWedge(cr, TableFor(sheet.centre, sheet.neutralEnds), (kSheetWidth - kWedgeSteps * kWedgeStepWidth) / 2, kWedgeTop);
    });
}
