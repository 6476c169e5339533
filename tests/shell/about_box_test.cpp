// The about box: its frame, texts and fonts, and its modal showing from the logo: centred the
// first time only, closed by Enter, deaf to Esc, and the main window blocked meanwhile.
#include "MainWindowTest.h"

#include <QApplication>
#include <QFontInfo>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {
using AboutBoxTest = MainWindowTest;

QWindow* WindowOf(const TForm& form) { return form.ClientWidget()->windowHandle(); }

TEST_F(AboutBoxTest, FixedDialogFrameWithoutSystemMenuOrCloseBox)
{
    const QWidget& w = *FormAbout->ClientWidget();
    EXPECT_EQ(w.windowTitle().toStdString(), "バージョン情報");
    const Qt::WindowFlags flags = w.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    for (Qt::WindowType absent : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                  Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
        EXPECT_FALSE(flags & absent) << absent;
    EXPECT_EQ(w.minimumSize(), QSize(435, 88));
    EXPECT_EQ(w.maximumSize(), QSize(435, 88));
    EXPECT_EQ(std::pair(FormAbout->Width(), FormAbout->Height()), std::pair(443, 115));
}

struct TextCase {
    const TStaticText* text;
    const char* caption;
    int left, top;
    const char* family;
    int pixelSize;
    bool bold, italic;
    QColor colour;
};

TEST_F(AboutBoxTest, TextsSitWhereStoredInTheirFontsAndFitTheBox)
{
    const TFormAbout& a = *FormAbout;
    const TextCase cases[] = {
        {a.StaticText1, "Tintara", 0, 8, "IPAPGothic", 37, true, true, QColor(128, 0, 0)},
        {a.StaticText2, "コルヴェル工房", 40, 48, "IPAPMincho", 20, true, false, QColor(255, 0, 0)},
        {a.StaticText3, "(C) 2026 Korvel", 44, 72, "IPAPGothic", 12, false, false, QColor(0, 0, 0)},
        {a.StaticText4, "tintara@korvel.example", 184, 72, "IPAPGothic", 12, false, false, QColor(0, 0, 255)},
    };
    const QRect button(344, 4, 89, 29), logo(344, 40, 88, 32);
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.caption);
        const QWidget& w = *c.text->Widget();
        EXPECT_EQ(c.text->Caption(), c.caption);
        EXPECT_EQ(w.pos(), QPoint(c.left, c.top));
        const QFontInfo font(w.font());
        EXPECT_EQ(font.family().toStdString(), c.family);
        EXPECT_EQ(font.pixelSize(), c.pixelSize);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_EQ(w.palette().color(QPalette::WindowText), c.colour);
        // Sized to the whole text, inside the box, clear of the button and the logo.
        EXPECT_GE(w.width(), w.fontMetrics().horizontalAdvance(QString::fromStdString(c.caption)));
        EXPECT_TRUE(QRect(0, 0, 435, 88).contains(w.geometry())) << w.geometry().bottom();
        EXPECT_FALSE(w.geometry().intersects(button));
        EXPECT_FALSE(w.geometry().intersects(logo));
    }
    EXPECT_LE(a.StaticText3->BoundsRect().Right, a.StaticText4->Left());
    EXPECT_EQ(a.Image1->BoundsRect(), (TRect{344, 40, 432, 72}));
    EXPECT_EQ(a.Image1->Picture().Bitmap().Width(), 88);

    const auto* ok = static_cast<const QPushButton*>(a.BitBtnOK->Widget());
    EXPECT_EQ(ok->geometry(), button);
    EXPECT_EQ(ok->text().toStdString(), "OK");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(ok->icon().isNull());
}

// Runs the about box's modal showing from the logo, with `whileOpen` run inside the modal loop.
// A watchdog closes the box should the test's keys fail to, so a fault fails rather than hangs.
void ShowFromLogo(TFormMain& main, const std::function<void()>& whileOpen)
{
    QTimer::singleShot(0, whileOpen);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { FormAbout->SetModalResult(mrCancel); });
    watchdog.start(10000);
    QTest::mouseClick(main.ImageKorvel->Widget(), Qt::LeftButton);
}

TEST_F(AboutBoxTest, LogoOpensTheBoxModallyCentredOnceEnterClosesEscDoesNot)
{
    TFormMain& main = Form();
    main.Show();
    int openClicks = 0;
    main.SpeedButtonOpen->OnClick = [&](TObject*) { ++openClicks; };
    const QPoint openButton = main.SpeedButtonOpen->Widget()->geometry().center();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    bool checkedFirst = false;
    ShowFromLogo(main, [&] {
        EXPECT_TRUE(FormAbout->Showing());
        // Centring it kept the fixed frame: the window manager is offered no other size.
        EXPECT_EQ(FormAbout->ClientWidget()->minimumSize(), QSize(435, 88));
        EXPECT_EQ(FormAbout->ClientWidget()->maximumSize(), QSize(435, 88));
        EXPECT_EQ(FormAbout->Left(), std::max((screen.width() - 443) / 2, 0));
        EXPECT_EQ(FormAbout->Top(), std::max((screen.height() - 115) / 2, 0));
        QTest::mouseClick(WindowOf(main), Qt::LeftButton, {}, openButton);
        EXPECT_EQ(openClicks, 0) << "the main window took a click while the box was open";
        QTest::keyClick(WindowOf(*FormAbout), Qt::Key_Escape);
        EXPECT_TRUE(FormAbout->Showing()) << "Esc closed the box";
        FormAbout->SetBounds(10, 20, FormAbout->Width(), FormAbout->Height());  // moved by the user
        checkedFirst = true;
        QTest::keyClick(WindowOf(*FormAbout), Qt::Key_Return);
    });
    EXPECT_TRUE(checkedFirst);
    EXPECT_FALSE(FormAbout->Showing());
    EXPECT_EQ(FormAbout->ModalResult(), mrOk);

    // Back to the main window, which takes input again.
    QTest::mouseClick(WindowOf(main), Qt::LeftButton, {}, openButton);
    EXPECT_EQ(openClicks, 1);

    bool checkedSecond = false;
    ShowFromLogo(main, [&] {
        EXPECT_EQ(std::pair(FormAbout->Left(), FormAbout->Top()), std::pair(10, 20)) << "centred again";
        checkedSecond = true;
        QTest::keyClick(WindowOf(*FormAbout), Qt::Key_Enter);
    });
    EXPECT_TRUE(checkedSecond);
    EXPECT_FALSE(FormAbout->Showing());
    EXPECT_EQ(FormAbout->ModalResult(), mrOk);
}
}  // namespace
