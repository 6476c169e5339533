#pragma once
// Starting Qt's application, with a clear word where it cannot reach a window system.
#include <memory>

class QApplication;

// Creates Qt's application. Where Qt cannot start any window system (no display to connect to,
// no plugin for the platform asked for) and would abort, prints one line on standard error that
// says what is missing and what to do, and ends the program with status 1. Qt's messages during
// its start are passed on once it has started.
std::unique_ptr<QApplication> StartQt(int& argc, char* argv[]);
