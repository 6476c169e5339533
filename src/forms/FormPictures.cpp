/*
 * Reads a named resource picture as a bitmap at the screen's depth.
 */
#include "FormPictures.h"

#include "BmpReader.h"
#include "Desktop.h"
#include "Resources.h"

TBitmap FormPicture(const std::string& name)
{
    return ReadBmp(ResourceBytes(":/forms/pictures/" + name), ScreenBitsPerPixel());
}
