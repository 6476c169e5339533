#include "Exception.h"

#include "Format.h"
#include "Messages.h"

void RaiseNotEnoughMemory()
{
    throw EOSError(Format(Msg::OSError, {"8", Msg::NotEnoughMemoryText}));
}
