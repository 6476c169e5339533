// The standard error box: its text rule, the real message box, and exceptions leaving event
// handlers (the toolkit's own and any other kind) without ending the program.
#include "Exception.h"
#include "MainWindowTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {
// The cases pin the rule: a full stop is added only when the last character sorts after '.', so
// '/' gets one while '-', '!', space and '.' itself do not; an empty message stays empty, and a
// multi-byte last character counts as one character.
TEST(ErrorBoxTextTest, AppendsAFullStopAfterACharacterThatSortsAfterIt)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"File not found", "File not found."},
        {"Already ends.", "Already ends."},
        {"Stop!", "Stop!"},                      // '!' sorts before '.'
        {"a-b-", "a-b-"},                        // '-' is just before '.'
        {"path/", "path/."},                     // '/' is just after it
        {"JPEG error #42", "JPEG error #42."},   // digits sort after '.'
        {"trailing space ", "trailing space "},  // space sorts before '.'
        {"ファイルを開けません", "ファイルを開けません."},
        {"終わり。", "終わり。."},               // a multi-byte last character is one character
    };
    for (const auto& [message, shown] : cases) EXPECT_EQ(TApplication::ErrorBoxText(message), shown) << message;
}

using ErrorBoxTest = MainWindowTest;

TEST_F(ErrorBoxTest, RealBoxIsCaptionedWithTheTitleAndHasTheErrorIconAndOk)
{
    // A null handler makes ShowException open a real QMessageBox, so the zero-delay timer fires
    // inside its modal loop, records it and clicks Ok to let the call return.
    Application->SetMessageBoxHandler(nullptr);
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // Only a visible box is read, so a leftover hidden one cannot supply the caption or
            // text.
            if (!box || !box->isVisible()) continue;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            box->button(QMessageBox::Ok)->click();
        }
    });
    Application->ShowException(EConvertError("'x' is not a number"));
    EXPECT_EQ(title.toStdString(), "Tintara");
    // The message gains a full stop, because its last character sorts after '.'.
    EXPECT_EQ(text.toStdString(), "'x' is not a number.");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QMessageBox::Ok);
}

TEST_F(ErrorBoxTest, ExceptionLeavingAControlsHandlerIsShownAndTheProgramGoesOn)
{
    struct Case {
        const char* kind;
        std::function<void()> raise;
        std::string shown;
    };
    // The cases cover a toolkit exception, another std::exception, and a thrown int, which is
    // shown as a fixed text.
    const Case cases[] = {
        {"toolkit exception", [] { throw EFOpenError("Cannot open file a.bmp"); }, "Cannot open file a.bmp."},
        {"other standard exception", [] { throw std::runtime_error("disk full"); }, "disk full."},
        {"not an exception class", [] { throw 42; }, "Unknown exception."},
    };
    std::vector<std::string> captions;
    // The handler replaces the modal box, so the clicks do not block; the texts go into the
    // fixture's messages.
    Application->SetMessageBoxHandler([&](const std::string& caption, const std::string& text) {
        captions.push_back(caption);
        messages.push_back(text);
    });
    TFormMain& f = Form();
    f.Show();
    int clicks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        messages.clear();
        // The handler is rebound for each case and captures c by reference, which stays valid
        // while the click runs it.
        f.SpeedButtonOpen->OnClick = [&](TObject*) {
            ++clicks;
            c.raise();
        };
        QTest::mouseClick(f.SpeedButtonOpen->Widget(), Qt::LeftButton);
        // Exactly one message per click shows that the exception was reported once and did not
        // escape the event loop.
        EXPECT_EQ(messages, std::vector<std::string>{c.shown});
        EXPECT_TRUE(f.Showing());
    }
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(captions, std::vector<std::string>(3, "Tintara"));
}

// A form whose creation handler fails half way.
class TFormFailingCreate : public TForm {
public:
    // The creation handler is set in the constructor, so it is in place when CreateForm runs it.
    explicit TFormFailingCreate(TObject* owner) : TForm(owner)
    {
        OnCreate = [this](TObject*) {
            firstStep = true;
            throw ERegistryException("Failed to get data for Top");
            secondStep = true;  // never reached
        };
    }
    bool firstStep = false, secondStep = false;
};

TEST_F(ErrorBoxTest, ExceptionLeavingTheCreationHandlerIsShownAndTheFormStillMade)
{
    TFormFailingCreate* form = nullptr;
    Application->CreateForm(form);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->firstStep);
    EXPECT_FALSE(form->secondStep);
    // The fixture's handler received the error with its full stop, and CreateForm still produced
    // the form.
    EXPECT_EQ(messages, std::vector<std::string>{"Failed to get data for Top."});
    form->Show();
    EXPECT_TRUE(form->Showing());
}
}  // namespace
