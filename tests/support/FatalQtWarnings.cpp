// Built into every widget test: a warning from Qt fails the test at once (the process aborts
// after printing it), so that a warning of an object used across threads, or any other, cannot
// pass unnoticed. Two kinds pass, being about the test's surroundings rather than the code under
// test: Qt's offscreen platform, on which these tests run, warns whenever a window operation it
// lacks is asked for (raising a window, grabbing the keyboard, size hints for a window manager),
// and Qt warns once when the environment names no runtime folder (it then takes one of its own).
#include <QString>
#include <QtGlobal>

#include <cstdlib>

namespace {

bool AboutTheSurroundings(const QString& text)
{
    return text.startsWith(u"This plugin does not support ") ||
           text.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set");
}

QtMessageHandler qtHandler = nullptr;

void AbortOnWarning(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    qtHandler(type, context, text);
    if ((type == QtWarningMsg || type == QtCriticalMsg) && !AboutTheSurroundings(text))
        std::abort();
}

// Installed before main, and so before any QApplication and any handler a test installs.
struct InstallAtStart {
    InstallAtStart() { qtHandler = qInstallMessageHandler(AbortOnWarning); }
} installAtStart;

}  // namespace
