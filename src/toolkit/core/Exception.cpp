/*
 * Raises the not-enough-memory error, with system code 8 in its message.
 */
#include "Exception.h"

#include "Format.h"
#include "Messages.h"

void RaiseNotEnoughMemory()
{
    throw ENotEnoughMemory(Format(Msg::OSError, {"8", Msg::NotEnoughMemoryText}));
}
