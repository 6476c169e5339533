/*
 * Holds one reporter in a function-local static; RunGuarded catches whatever a handler throws and
 * passes it on.
 */
#include "Guard.h"

#include "Exception.h"

namespace {
std::function<void(const std::exception&)>& Reporter()
{
    static std::function<void(const std::exception&)> report;
    return report;
}

void Report(const std::exception& e)
{
    // With no reporter set, the exception is dropped.
    if (Reporter()) Reporter()(e);
}
}  // namespace

void SetGuardReporter(std::function<void(const std::exception&)> report) { Reporter() = std::move(report); }

void RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        Report(e);
    } catch (...) {
        // The reporter always receives a std::exception.
        Report(Exception("Unknown exception"));
    }
}
