// Long dialog sessions on the real window: 300 open and save dialogs, each previewing several
// pictures in its list before it is cancelled or confirmed. Nothing may crash, and Qt may not
// once complain of an object used across threads. Meant for a real X server (the end-to-end
// suite runs it under its own Xvfb); it runs on any platform.
#include "JpegImage.h"
#include "PicturePreview.h"
#include "open_fixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QTest>
#include <QTimer>

namespace {

std::vector<std::string> warnings;
QtMessageHandler qtHandler = nullptr;

void Collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings.push_back(text.toStdString());
    qtHandler(type, context, text);
}

class DialogStressTest : public OpenFixture {
protected:
    void SetUp() override
    {
        OpenFixture::SetUp();
        Application->SetDesktop(nullptr);  // the real dialogs
        qtHandler = qInstallMessageHandler(Collect);
        for (int width = 40; width < 100; width += 10)
            pictures.push_back({Write("picture" + std::to_string(width) + ".bmp", SolidBmp(width, 30, 255, 0, 0)),
                                QString("%1 x 30").arg(width)});
        // Large enough to be decoded in bands, on threads of their own where there are processors.
        pictures.push_back({Write("large.jpg", EncodeJpeg(TBitmap(1024, 768, 24), 90)), "1024 x 768"});
        Form().OpenPictureDialog->InitialDir = TempDir().string();
    }
    void TearDown() override
    {
        qInstallMessageHandler(qtHandler);
        OpenFixture::TearDown();
    }

    // Once the dialog is shown: selects each picture in its list in turn, which the preview pane
    // follows, then confirms `confirm` or cancels.
    void Answer(const std::optional<std::string>& confirm)
    {
        QTimer::singleShot(0, [this, confirm] {
            QFileDialog* dialog = nullptr;
            if (!QTest::qWaitFor([&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); })) {
                ADD_FAILURE() << "no file dialog shown";
                return;
            }
            dialog->setDirectory(QString::fromStdString(TempDir().string()));
            auto* pane = dynamic_cast<PicturePreview*>(dialog->findChild<QWidget*>(PicturePreview::Name));
            EXPECT_NE(pane, nullptr);
            // The list fills in the background; each picture is selected once it is listed.
            for (size_t i = 0; pane && i < pictures.size(); ++i) {
                const Picture& picture = pictures[i];
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return Click(*dialog, picture.path) && pane->Caption() == picture.caption; }))
                    << picture.path << " shown as " << pane->Caption().toStdString();
            }
            if (confirm)
                dialog->selectFile(QString::fromStdString(*confirm));
            QMetaObject::invokeMethod(dialog, confirm ? "accept" : "reject");
        });
    }

    // Makes the file the current one in the dialog's list, as a click on it does; false while it
    // is not listed yet.
    static bool Click(QFileDialog& dialog, const std::string& path)
    {
        auto* model = dialog.findChild<QFileSystemModel*>();
        const QModelIndex index = model->index(QString::fromStdString(path));
        if (!index.isValid())
            return false;
        dialog.findChild<QListView*>("listView")->setCurrentIndex(index);
        return true;
    }

    struct Picture {
        std::string path;
        QString caption;  // the preview pane's line for it
    };
    std::vector<Picture> pictures;
};

TEST_F(DialogStressTest, ThreeHundredDialogsWithPreviewsAndNoCrossThreadObjects)
{
    Answer(pictures[0].path);  // opening a picture enables the save button
    Form().SpeedButtonOpen->Click();
    for (int cycle = 0; cycle < 300; ++cycle) {
        const bool confirm = cycle % 4 >= 2;
        if (cycle % 2 == 0) {
            Answer(confirm ? std::optional(pictures[cycle % pictures.size()].path) : std::nullopt);
            Form().SpeedButtonOpen->Click();
        } else {
            Answer(confirm ? std::optional((TempDir() / "saved.bmp").string()) : std::nullopt);
            Form().SpeedButtonSave->Click();
        }
        ASSERT_TRUE(messages.empty()) << "cycle " << cycle << ": " << messages.front();
    }
    EXPECT_TRUE(std::filesystem::exists(TempDir() / "saved.bmp"));
    EXPECT_EQ(warnings, std::vector<std::string>{});
}

}  // namespace
