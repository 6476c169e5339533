#include "Edit.h"

#include "Guard.h"
#include "OwnColours.h"
#include "QtConvert.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
class EditWidget : public QLineEdit {
public:
    explicit EditWidget(TEdit& edit) : edit_(edit) {}

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        // Only a move of the focus to another control of the same window counts as leaving
        // the box: a message box, another window or a popup taking the focus does not. Qt
        // names the new focus widget before it tells the old one.
        const QWidget* next = QApplication::focusWidget();
        if (!next || next == this || next->window() != window()) return;
        if (edit_.OnExit) RunGuarded([this] { edit_.OnExit(&edit_); });
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        char key = KeyCharacter(event);
        if (key && edit_.OnKeyPress) {
            RunGuarded([&] { edit_.OnKeyPress(&edit_, key); });
            if (!key) return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    // The character a key press types, as far as a single byte tells it (Enter is 13).
    static char KeyCharacter(const QKeyEvent* event)
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return '\r';
        const QString text = event->text();
        if (text.size() == 1 && text[0].unicode() < 0x80) return char(text[0].unicode());
        return 0;
    }

    TEdit& edit_;
};
}  // namespace

TEdit::TEdit(QWidget* parent, const std::string& text)
    : TControl(parent, new EditWidget(*this), Kind::Windowed)
{
    KeepOwnColours(*LineEdit());
    SetText(text);
}

QLineEdit* TEdit::LineEdit() const { return static_cast<QLineEdit*>(Widget()); }
std::string TEdit::Text() const { return ToStdString(LineEdit()->text()); }
void TEdit::SetText(const std::string& text) { LineEdit()->setText(ToQString(text)); }
void TEdit::SetFocus() { LineEdit()->setFocus(Qt::OtherFocusReason); }
