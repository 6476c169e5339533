// The picture dialogs as the user meets them: Qt's own file dialog with the window's filters,
// the filter last confirmed, the current file in the name box, and the preview pane, driven
// from inside its modal loop.
#include "PicturePreview.h"
#include "open_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The six lines the open dialog's type box must list, in this order and compared character for
// character; the first one, which takes every picture extension, is the one chosen on a first run.
const QStringList kOpenFilterTexts = {
    "すべてのﾌｧｲﾙ (*.bmp;*.jpg;*.jpeg;*.ico;*.emf;*.wmf)",
    "ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)",
    "ｱｲｺﾝ (*.ico)",
    "ｴﾝﾊﾝｽ ﾒﾀﾌｧｲﾙ (*.emf)",
    "ﾒﾀﾌｧｲﾙ (*.wmf)",
    "JPEGファイル(*.jpeg;*.jpg)",
};

class OpenDialogTest : public OpenFixture {
protected:
    void SetUp() override
    {
        OpenFixture::SetUp();
        Application->SetDesktop(nullptr);  // the real dialog
    }

    // Runs the dialog; `inside` acts on it while it is shown and may accept it, else it is
    // cancelled.
    bool Run(TPictureDialog& dialog, const std::function<void(QFileDialog&)>& inside)
    {
        // Queued before `Execute` so that it runs from inside the dialog's modal loop; capturing
        // by reference holds because `Execute` does not return until the dialog closes. If no file
        // dialog is the active modal widget, only a failure is recorded.
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!shown) {
                ADD_FAILURE() << "no file dialog shown";
                return;
            }
            inside(*shown);
            // Cancels only a dialog that `inside` left open, so an accepted dialog is not rejected
            // as well and `Run` returns false for any dialog it had to close.
            if (shown->isVisible()) shown->reject();
        });
        return dialog.Execute();
    }

    static QStringList FilterTexts(QFileDialog& dialog)
    {
        QStringList texts;
        const auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo");
        // A missing combo gives an empty list rather than a crash, so the comparison fails with a
        // readable diff.
        for (int i = 0; combo && i < combo->count(); ++i) texts << combo->itemText(i);
        return texts;
    }

    static void ChooseFilter(QFileDialog& dialog, int index)
    {
        auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo");
        combo->setCurrentIndex(index);
        // `setCurrentIndex` does not emit `activated`, which Qt sends only for a user's choice, so
        // the signal is emitted here to make the dialog apply the filter as a click would.
        emit combo->activated(index);
    }

    static void Confirm(QFileDialog& dialog, const std::string& path)
    {
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path));
        // Called after the name box is filled, since the accept reads the name from it.
        QMetaObject::invokeMethod(&dialog, "accept");
    }

    // The preview pane (a plain widget to Qt's type system, found by its name).
    static PicturePreview* Pane(QFileDialog& dialog)
    {
        return dynamic_cast<PicturePreview*>(dialog.findChild<QWidget*>(PicturePreview::Name));
    }

    static QString NameBox(QFileDialog& dialog) { return dialog.findChild<QLineEdit*>("fileNameEdit")->text(); }
};

TEST_F(OpenDialogTest, ShowsTheSixFiltersAsWrittenAndStartsInTheStartFolder)
{
    TOpenPictureDialog& dialog = *Form().OpenPictureDialog;
    dialog.InitialDir = TempDir().string();
    // Nothing accepts the dialog inside, so `Run` cancels it and the result is false.
    EXPECT_FALSE(Run(dialog, [&](QFileDialog& shown) {
        EXPECT_EQ(FilterTexts(shown), kOpenFilterTexts);
        EXPECT_EQ(shown.findChild<QComboBox*>("fileTypeCombo")->currentIndex(), 0);
        EXPECT_EQ(NameBox(shown), "");
        EXPECT_EQ(shown.directory().absolutePath(), QString::fromStdString(TempDir().string()));
        EXPECT_EQ(shown.acceptMode(), QFileDialog::AcceptOpen);
    }));
    // `FilterIndex` counts from 1 while the combo counts from 0, so combo index 0 reads back as 1.
    EXPECT_EQ(dialog.FilterIndex, 1);
    EXPECT_EQ(dialog.FileName, "");
}

TEST_F(OpenDialogTest, KeepsTheFilterLastConfirmedAndTheCurrentFile)
{
    TOpenPictureDialog& dialog = *Form().OpenPictureDialog;
    const std::filesystem::path folder = TempDir() / "pictures";
    std::filesystem::create_directory(folder);
    // The file is never written, yet the open dialog is expected to return the typed name.
    const std::string typed = (folder / "not-yet.jpg").string();
    EXPECT_TRUE(Run(dialog, [&](QFileDialog& shown) {
        ChooseFilter(shown, 5);
        Confirm(shown, typed);
    }));
    EXPECT_EQ(dialog.FileName, typed);
    // Combo index 5, the JPEG filter, is read back as filter 6.
    EXPECT_EQ(dialog.FilterIndex, 6);

    // Cancelled after choosing another filter: the confirmed one stays.
    EXPECT_FALSE(Run(dialog, [&](QFileDialog& shown) {
        // The next showing starts from the confirmed state: filter 5, the bare file name in the
        // name box, and the folder of that file.
        EXPECT_EQ(shown.findChild<QComboBox*>("fileTypeCombo")->currentIndex(), 5);
        EXPECT_EQ(NameBox(shown), "not-yet.jpg");
        EXPECT_EQ(shown.directory().absolutePath(), QString::fromStdString(folder.string()));
        ChooseFilter(shown, 1);
    }));
    EXPECT_EQ(dialog.FilterIndex, 6);
    EXPECT_EQ(dialog.FileName, typed);
}

TEST_F(OpenDialogTest, ListsPicturesWhateverTheCaseOfTheirExtension)
{
    TOpenPictureDialog& dialog = *Form().OpenPictureDialog;
    for (const char* name : {"a.bmp", "PHOTO.JPG", "notes.txt"}) Write(name, SolidBmp(2, 2, 0, 0, 0));
    dialog.InitialDir = TempDir().string();
    Run(dialog, [&](QFileDialog& shown) {
        auto* list = shown.findChild<QListView*>("listView");
        // Scans the rows under the list's root for the displayed name. It is false both for a row
        // that is greyed out and for a name that is not listed yet, so only the first check waits
        // for the background listing.
        const auto enabled = [&](const QString& name) {
            const QAbstractItemModel* model = list->model();
            for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, 0, list->rootIndex());
                if (index.data().toString() == name) return bool(model->flags(index) & Qt::ItemIsEnabled);
            }
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return enabled("a.bmp"); }));
        EXPECT_TRUE(enabled("PHOTO.JPG"));
        EXPECT_FALSE(enabled("notes.txt"));
    });
}

TEST_F(OpenDialogTest, PreviewPaneBesideTheListShowsTheSelectedPicture)
{
    struct Case {
        std::string name;
        Bytes bytes;
        QString caption;
        QSize shown;
    };
    const QSize kNothing(0, 0);
    // The pane fits the picture into a box whose largest cases are 200 pixels. For example, 400 x
    // 100 halves to 200 x 50 and 30 x 600 becomes 10 x 200. For the EMF file, unreadable files and
    // the unknown extension, only a caption or the "none" caption is expected, with no image.
    const Case cases[] = {
        {"small.bmp", SolidBmp(100, 50, 255, 0, 0), "100 x 50", {100, 50}},
        {"wide.bmp", SolidBmp(400, 100, 255, 0, 0), "400 x 100", {200, 50}},
        {"tall.bmp", SolidBmp(30, 600, 255, 0, 0), "30 x 600", {10, 200}},
        {"icon.ico", SolidIcon(32, 32, 255, 0, 0), "32 x 32", {32, 32}},
        {"no-image.ico", EmptyIcon(), "(なし)", kNothing},
        {"picture.emf", EmfHeader(), "38 x 38", kNothing},  // 10 mm at 96 dots per inch
        {"broken.bmp", {'B', 'M', 1}, "(なし)", kNothing},
        {"empty.bmp", {}, "(なし)", kNothing},
        {"a.GIF", SolidBmp(4, 4, 0, 0, 0), "(なし)", kNothing},
    };
    for (const Case& c : cases) Write(c.name, c.bytes);
    Run(*Form().OpenPictureDialog, [&](QFileDialog& shown) {
        auto* pane = Pane(shown);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->Caption(), "(なし)");
        const QWidget* files = shown.findChild<QSplitter*>("splitter");
        // The pane's left edge must lie right of the splitter's right edge, so it sits beside the
        // file list and not inside it.
        EXPECT_GT(pane->mapTo(&shown, QPoint(0, 0)).x(), files->mapTo(&shown, QPoint(files->width(), 0)).x());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Emitting `currentChanged` directly stands in for a selection in the list, so the
            // pane updates before the next check without waiting for events.
            emit shown.currentChanged(QString::fromStdString((TempDir() / c.name).string()));
            EXPECT_EQ(pane->Caption(), c.caption);
            EXPECT_EQ(pane->Shown().size(), c.shown);
            // Cases that show nothing have no pixel to check.
            if (c.shown.isEmpty()) continue;
            EXPECT_EQ(pane->Shown().pixel(c.shown.width() / 2, c.shown.height() / 2), qRgb(255, 0, 0));
        }
        // A folder rather than a file returns the pane to its empty caption.
        emit shown.currentChanged(QString::fromStdString(TempDir().string()));
        EXPECT_EQ(pane->Caption(), "(なし)");
    });
}

TEST(PicturePreviewPlace, CentresWhatFitsAndShrinksTheRestKeepingProportions)
{
    // Each picture is placed in a 200 x 200 box. 30 x 600 scales by 200/600 to 10 x 200, with left
    // (200 − 10) / 2 = 95. 1 x 1 is centred unscaled at 99. 10000 x 1 keeps a height of 1 where
    // scaling alone gives 0.02.
    const std::pair<QSize, QRect> cases[] = {
        {{100, 50}, {50, 75, 100, 50}},  {{200, 200}, {0, 0, 200, 200}}, {{400, 100}, {0, 75, 200, 50}},
        {{30, 600}, {95, 0, 10, 200}},   {{1, 1}, {99, 99, 1, 1}},       {{10000, 1}, {0, 99, 200, 1}},
    };
    for (const auto& [picture, place] : cases) EXPECT_EQ(PicturePreview::PlaceIn(picture, {200, 200}), place) << picture.width();
}

TEST_F(OpenDialogTest, SaveDialogCarriesThePaneToo)
{
    Run(*Form().SavePictureDialog, [&](QFileDialog& shown) {
        EXPECT_EQ(shown.acceptMode(), QFileDialog::AcceptSave);
        // The save dialog lists five filters, one fewer than the open dialog, and its first filter
        // leaves out the JPEG extensions.
        EXPECT_EQ(FilterTexts(shown).size(), 5);
        EXPECT_EQ(FilterTexts(shown).first(), "すべてのﾌｧｲﾙ (*.bmp;*.ico;*.emf;*.wmf)");
        auto* pane = Pane(shown);
        ASSERT_NE(pane, nullptr);
        // `Write` returns the path it wrote, so the pane previews a picture in save mode as well.
        emit shown.currentChanged(QString::fromStdString(Write("a.bmp", SolidBmp(3, 2, 0, 0, 0))));
        EXPECT_EQ(pane->Caption(), "3 x 2");
    });
}

// A name longer than its folder takes is returned as typed, for the save to try and report; a
// name box left empty still accepts nothing.
TEST_F(OpenDialogTest, ANameTooLongForItsFolderIsReturnedAsTyped)
{
    // 300 characters plus ".bmp" exceed the 255-byte name limit of common file systems. The
    // expected result is this full path inside the test folder.
    const std::string typed = (TempDir() / (std::string(300, 'n') + ".bmp")).string();
    for (TPictureDialog* dialog : {(TPictureDialog*)Form().SavePictureDialog, (TPictureDialog*)Form().OpenPictureDialog}) {
        SCOPED_TRACE(dialog == Form().SavePictureDialog ? "save" : "open");
        dialog->InitialDir = TempDir().string();
        EXPECT_TRUE(Run(*dialog, [&](QFileDialog& shown) {
            // The accept button is found by the role that matches the accept mode, Save or Open.
            auto* accept = shown.findChild<QDialogButtonBox*>("buttonBox")->button(
                shown.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open);
            ASSERT_NE(accept, nullptr);
            // With the name box empty the button stays disabled, so an empty name cannot be
            // accepted.
            EXPECT_FALSE(accept->isEnabled());
            auto* nameBox = shown.findChild<QLineEdit*>("fileNameEdit");
            QTest::keyClicks(nameBox, QString::fromStdString(std::string(300, 'n') + ".bmp"));
            EXPECT_TRUE(accept->isEnabled());
            // Return in the name box accepts the dialog, which is hidden afterwards, so `Run` does
            // not cancel it.
            QTest::keyClick(nameBox, Qt::Key_Return);
            EXPECT_FALSE(shown.isVisible());
        }));
        EXPECT_EQ(dialog->FileName, typed);
    }
}

}  // namespace
