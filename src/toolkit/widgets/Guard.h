#pragma once
#include <exception>
#include <functional>

// Runs an event handler so that no exception leaves it: a toolkit Exception, any other
// standard exception or anything else thrown is handed to the reporter (the application's
// standard error box) and the program goes on. Qt cannot carry an exception through its event
// loop, so every handler the toolkit calls on behalf of the user runs inside this guard.
void RunGuarded(const std::function<void()>& handler);

// Sets what RunGuarded does with an exception; the application object installs its error box.
void SetGuardReporter(std::function<void(const std::exception&)> report);
