// Fuzz target: the icon and metafile header readers.
#include "Exception.h"
#include "Icon.h"
#include "Metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        TIcon().LoadFromBytes({data, size});
    } catch (const Exception&) {
    }
    try {
        TMetafile().LoadFromBytes({data, size});
    } catch (const Exception&) {
    }
    return 0;
}
