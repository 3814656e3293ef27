#include "platform/controls.h"

#include "platform/accessibility.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QShortcut>

namespace tavik {

namespace {

// A key that would type a character while Alt is held.  AltGr is not Alt: it
// reaches Qt as its own modifier (or none), so "@" or "{" still type.
bool TypesWithAlt(const QKeyEvent* event)
{
    return event->modifiers().testFlag(Qt::AltModifier) && !event->text().isEmpty() &&
           event->text().at(0).isPrint();
}

}  // namespace

FieldEdit::FieldEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(true);
    setAutoFillBackground(true);
}

void FieldEdit::keyPressEvent(QKeyEvent* event)
{
    if (TypesWithAlt(event)) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

TextLabel::TextLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
    setWordWrap(false);
    setMargin(0);
    setIndent(0);
}

void TextLabel::ShowText(const QString& value)
{
    const QString before = text();
    setText(value);
    AnnounceResultChange(this, before);
}

void TextLabel::SetSelectable()
{
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setCursor(Qt::IBeamCursor);
}

SunkenFrame::SunkenFrame(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

CommandButton::CommandButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setDefault(false);
}

PictureLabel::PictureLabel(QWidget* parent) : QLabel(parent)
{
    setScaledContents(true);
    setFocusPolicy(Qt::NoFocus);
}

void PictureLabel::SetPicture(const QString& resource) { setPixmap(QPixmap(resource)); }

LinesEdit::LinesEdit(QWidget* parent) : QPlainTextEdit(parent), lines_(this)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setUndoRedoEnabled(false);
    setTabChangesFocus(true);
}

void LinesEdit::keyPressEvent(QKeyEvent* event)
{
    if (TypesWithAlt(event)) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

KeyboardMenuBar::KeyboardMenuBar(QWidget* window) : QMenuBar(window)
{
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
    f10->setContext(Qt::WindowShortcut);
    QObject::connect(f10, &QShortcut::activated, this, &KeyboardMenuBar::OpenFirstMenu);
}

void KeyboardMenuBar::OpenFirstMenu()
{
    const QList<QAction*> menus = actions();
    if (!menus.isEmpty())
        setActiveAction(menus.first());
}

void KeyboardMenuBar::focusInEvent(QFocusEvent* event)
{
    QMenuBar::focusInEvent(event);
    // Qt gives the menu bar the focus for a lone Alt, but most styles show
    // no mark on the first title then: open its menu instead, once the key's
    // own handling is over.
    if (event->reason() == Qt::MenuBarFocusReason)
        QMetaObject::invokeMethod(this, &KeyboardMenuBar::OpenFirstMenu, Qt::QueuedConnection);
}

}  // namespace tavik
