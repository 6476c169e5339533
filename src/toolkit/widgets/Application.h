#pragma once
// The application object: owns the Qt application, the forms it creates, the standard error
// box, and what tests answer themselves: message boxes and the desktop.
#include "Classes.h"

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

class QApplication;
class TDesktop;
class TForm;

class TApplication : public TObject {
public:
    TApplication();
    ~TApplication() override;

    // Starts the window system: the Qt application, the font substitutes, Qt's Japanese texts.
    // Qt takes the options it knows from the command line (-display, -platform, …); the rest is
    // kept for ParamCount and ParamStr. argc and argv must outlive the application. Where there
    // is no display or no Qt plugin for the platform asked for, and on a screen of 8 bits per
    // pixel or fewer (where Qt paints nothing), the program says so in one line on standard error,
    // in Japanese or English as the locale says, and ends with status 1.
    void Initialize(int& argc, char* argv[]);
    // The same with a command line of the program's name alone (tests and benchmarks).
    void Initialize();
    std::string Title;

    // Creates a form owned by the application. The reference is set before the form's
    // constructor runs, so code running during construction and creation may use it. The
    // first form created is the main form; the creation event runs once it is constructed.
    template <class T>
    void CreateForm(T*& reference);

    // Shows the main form and runs the message loop until the main form closes. Warns on
    // standard error first when no installed font has the characters of the forms' labels.
    void Run();
    // Frees every form, newest first.
    void DestroyForms();
    // Frees the forms and ends the window system; the program's last step.
    void Finalize();

    // The standard error box: caption Title, error icon, OK button, the message with "."
    // appended when its last character sorts after ".".
    void ShowException(const std::exception& e);
    static std::string ErrorBoxText(const std::string& message);

    // The desktop a test set for the widgets to ask (CurrentDesktop); null, the real one. And,
    // when set, where message boxes go instead of to the screen.
    TDesktop* Desktop() const { return desktop_; }
    void SetDesktop(TDesktop* desktop) { desktop_ = desktop; }
    using MessageBoxHandler = std::function<void(const std::string& caption, const std::string& text)>;
    void SetMessageBoxHandler(MessageBoxHandler handler) { messageBoxHandler_ = std::move(handler); }

private:
    void AdoptForm(TForm* form);
    void AfterConstruction(TForm* form);
    void WarnWithoutGlyphs() const;

    std::unique_ptr<QApplication> qt_;
    std::vector<TForm*> forms_;
    TForm* mainForm_ = nullptr;
    MessageBoxHandler messageBoxHandler_;
    TDesktop* desktop_ = nullptr;
};

extern TApplication* Application;

template <class T>
void TApplication::CreateForm(T*& reference)
{
    void* memory = ::operator new(sizeof(T));
    reference = static_cast<T*>(memory);
    try {
        new (memory) T(this);
    } catch (...) {
        ::operator delete(memory);
        reference = nullptr;
        throw;
    }
    AdoptForm(reference);
    AfterConstruction(reference);
}
