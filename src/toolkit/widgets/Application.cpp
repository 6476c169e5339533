#include "Application.h"

#include "Fonts.h"
#include "Form.h"
#include "Guard.h"
#include "PlatformStart.h"
#include "StartupMessages.h"
#include "SysUtils.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QMessageBox>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

namespace {
TApplication applicationObject;
int qtArgc = 1;
char qtProgramName[] = "tintara";
char* qtArgv[] = {qtProgramName, nullptr};

// The last character of a UTF-8 text, as a code point (0 for the empty text).
char32_t LastCharacter(const std::string& text)
{
    if (text.empty()) return 0;
    size_t start = text.size() - 1;
    while (start > 0 && (uint8_t(text[start]) & 0xC0) == 0x80) --start;
    return QString::fromUtf8(text.data() + start, int(text.size() - start)).toUcs4().value(0);
}
// Qt's own texts (dialog titles, buttons, menus) in Japanese, as the rest of the interface.
void UseJapaneseQtTexts()
{
    auto* translator = new QTranslator(qApp);
    if (translator->load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

// The names by which the desktop knows the program's windows: the window class (which desktop
// entries give as StartupWMClass) whatever name the program was started under, and the desktop
// entry itself (the window's application id on Wayland).
void IdentifyToDesktop()
{
    QCoreApplication::setApplicationName("tintara");
    QGuiApplication::setDesktopFileName(TINTARA_APP_ID);
}
}  // namespace

TApplication* Application = &applicationObject;

TApplication::TApplication()
{
    SetGuardReporter([this](const std::exception& e) { ShowException(e); });
}

// The application object is a static, destroyed after Qt's own globals: by then neither the
// forms nor the Qt application can be torn down safely, so whatever Finalize did not free is
// left to the ending process.
TApplication::~TApplication()
{
    forms_.clear();
    (void)qt_.release();
}

void TApplication::Finalize()
{
    DestroyForms();
    qt_.reset();
}

void TApplication::Initialize()
{
    Initialize(qtArgc, qtArgv);
}

void TApplication::Initialize(int& argc, char* argv[])
{
    if (qt_) return;
    qt_ = StartQt(argc, argv);
    SetCommandLine({argv, argv + argc});  // what Qt left, the bytes as given
    IdentifyToDesktop();
    RegisterFontSubstitutes();
    UseJapaneseQtTexts();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && screen->depth() <= 8) {
        std::fprintf(stderr, "%s\n", ShallowScreenMessage(UserLanguage(), screen->depth()).c_str());
        std::exit(1);
    }
}

void TApplication::AdoptForm(TForm* form)
{
    forms_.push_back(form);
    if (mainForm_) return;
    mainForm_ = form;
    form->EndLoopOnClose();
}

void TApplication::AfterConstruction(TForm* form)
{
    form->DoCreate();
}

void TApplication::Run()
{
    if (!mainForm_) return;
    WarnWithoutGlyphs();
    mainForm_->Show();
    QApplication::exec();
}

void TApplication::WarnWithoutGlyphs() const
{
    std::vector<std::string> captions;
    for (const TForm* form : forms_) {
        const std::vector<std::string> own = form->Captions();
        captions.insert(captions.end(), own.begin(), own.end());
    }
    if (!InstalledFontsCover(TFont{}, captions))
        std::fprintf(stderr, "%s\n", MissingGlyphsMessage(UserLanguage()).c_str());
}

void TApplication::DestroyForms()
{
    while (!forms_.empty()) {
        TForm* form = forms_.back();
        forms_.pop_back();
        delete form;
    }
    mainForm_ = nullptr;
}

std::string TApplication::ErrorBoxText(const std::string& message)
{
    return LastCharacter(message) > U'.' ? message + "." : message;
}

void TApplication::ShowException(const std::exception& e)
{
    const std::string text = ErrorBoxText(e.what());
    if (messageBoxHandler_) {
        messageBoxHandler_(Title, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(Title), QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
