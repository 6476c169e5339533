#include "Desktop.h"

#include "Form.h"

void DragAcceptFiles(TForm& form, bool accept)
{
    form.Handle();
    form.AcceptDrops(accept);
}

std::string DragQueryFile(HDROP drop, unsigned index)
{
    return drop && index < drop->Names.size() ? drop->Names[index] : std::string();
}

void DragFinish(HDROP drop)
{
    delete drop;
}

void ClipCursor(const TRect* rect)
{
    if (ClipCursorSeam) ClipCursorSeam(rect);
}
