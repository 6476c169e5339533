#include "Guard.h"

#include "Application.h"
#include "Exception.h"

void RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    } catch (...) {
        Application->ShowException(Exception("Unknown exception"));
    }
}
