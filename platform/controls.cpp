#include "controls.h"

#include "accessibility.h"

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

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(true);
    setAutoFillBackground(true);
}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    if (TypesWithAlt(event)) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

TLabel::TLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
    setWordWrap(false);
    setMargin(0);
    setIndent(0);
}

void TLabel::SetCaption(const std::string& value)
{
    const QString before = text();
    setText(QString::fromStdString(value));
    AnnounceResultChange(this, before);
}

void TLabel::SetSelectable()
{
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setCursor(Qt::IBeamCursor);
}

TBevel::TBevel(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setDefault(false);
}

TImage::TImage(QWidget* parent) : QLabel(parent)
{
    setScaledContents(true);
    setFocusPolicy(Qt::NoFocus);
}

void TImage::SetPicture(const QString& resource) { setPixmap(QPixmap(resource)); }

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent), lines_(this)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setUndoRedoEnabled(false);
    setTabChangesFocus(true);
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    if (TypesWithAlt(event)) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

TMainMenu::TMainMenu(QWidget* window) : QMenuBar(window)
{
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
    f10->setContext(Qt::WindowShortcut);
    QObject::connect(f10, &QShortcut::activated, this, &TMainMenu::OpenFirstMenu);
}

void TMainMenu::OpenFirstMenu()
{
    const QList<QAction*> menus = actions();
    if (!menus.isEmpty())
        setActiveAction(menus.first());
}

void TMainMenu::focusInEvent(QFocusEvent* event)
{
    QMenuBar::focusInEvent(event);
    // Qt gives the menu bar the focus for a lone Alt, but most styles show
    // no mark on the first title then: open its menu instead, once the key's
    // own handling is over.
    if (event->reason() == Qt::MenuBarFocusReason)
        QMetaObject::invokeMethod(this, &TMainMenu::OpenFirstMenu, Qt::QueuedConnection);
}

}  // namespace tavik
