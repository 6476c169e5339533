#pragma once
#include <functional>

// Runs an event handler so that no exception leaves it: a toolkit Exception, any other
// standard exception or anything else thrown is shown in the standard error box and the
// program goes on. Qt cannot carry an exception through its event loop, so every handler the
// toolkit calls on behalf of the user runs inside this guard.
void RunGuarded(const std::function<void()>& handler);
