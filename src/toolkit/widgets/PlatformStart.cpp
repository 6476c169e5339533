#include "PlatformStart.h"

#include "StartupMessages.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {
// A message of Qt's held back until it is known whether Qt starts.
struct HeldMessage {
    QtMsgType type;
    const char* category;  // Qt's categories are static texts
    QString text;
};
std::vector<HeldMessage> held;
std::mutex heldLock;  // Qt's threads may report while its start runs
QtMessageHandler previousHandler = nullptr;

// The platform that Qt reported missing ("Could not find the Qt platform plugin "name" in ..."),
// or an empty text when every platform asked for was found but none could start.
QString MissingPlatform()
{
    const QString missing = QStringLiteral("Could not find the Qt platform plugin \"");
    const std::lock_guard lock(heldLock);
    for (const HeldMessage& m : held)
        if (qstrcmp(m.category, "qt.qpa.plugin") == 0 && m.text.startsWith(missing))
            return m.text.mid(missing.size()).section(u'"', 0, 0);
    return {};
}

[[noreturn]] void ExplainAndExit()
{
    const TMessageLanguage language = UserLanguage();
    const QString platform = MissingPlatform();
    const std::string line = platform.isEmpty()
                                 ? NoDisplayMessage(language, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))
                                 : MissingPlatformMessage(language, platform.toStdString());
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    std::_Exit(1);  // Qt is half started: nothing of it may run on the way out
}

void PassOn()
{
    qInstallMessageHandler(previousHandler);
    const std::lock_guard lock(heldLock);
    for (const HeldMessage& m : held) {
        const QMessageLogger logger(nullptr, 0, nullptr, m.category);
        const QByteArray text = m.text.toLocal8Bit();
        switch (m.type) {
        case QtDebugMsg: logger.debug("%s", text.constData()); break;
        case QtInfoMsg: logger.info("%s", text.constData()); break;
        case QtWarningMsg: logger.warning("%s", text.constData()); break;
        default: logger.critical("%s", text.constData()); break;
        }
    }
    held.clear();
}

void HoldDuringStart(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        const std::lock_guard lock(heldLock);
        held.push_back({type, context.category, text});
        return;
    }
    if (text.contains(QStringLiteral("no Qt platform plugin could be initialized"))) ExplainAndExit();
    PassOn();  // any other fatal error goes its usual way
    if (previousHandler) previousHandler(type, context, text);
}
}  // namespace

std::unique_ptr<QApplication> StartQt(int& argc, char* argv[])
{
    previousHandler = qInstallMessageHandler(HoldDuringStart);
    auto application = std::make_unique<QApplication>(argc, argv);
    PassOn();
    return application;
}
