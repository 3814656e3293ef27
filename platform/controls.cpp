#include "platform/controls.h"

#include "platform/accessibility.h"
#include "platform/contrast.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QStyleOptionFrame>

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

void FieldEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    // A dark style may draw the edge nearly in the window's colour (Fusion
    // with Adwaita:dark: 1.1:1); with the focus the style's own mark shows.
    const QPalette& colours = palette();
    if (hasFocus() || !IsDarkPalette(colours))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ColourWithContrast(colours.color(QPalette::Window), colours.color(QPalette::WindowText),
                                           kEdgeContrast),
                        1.0));
    painter.setBrush(Qt::NoBrush);
    // The outermost pixel ring, at any scale.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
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

void TextLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    // A word ends at a minus sign or a decimal separator: a double click
    // would take "671121536764" out of "25.671121536764".
    if (event->button() == Qt::LeftButton && (textInteractionFlags() & Qt::TextSelectableByMouse))
        setSelection(0, static_cast<int>(text().size()));
}

SunkenFrame::SunkenFrame(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SunkenFrame::paintEvent(QPaintEvent* event)
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    if (!IsDarkPalette(option.palette)) {
        QFrame::paintEvent(event);
        return;
    }
    // A lowered frame draws its shadowed edges in the palette's dark colour
    // and its lit edges in the light one; in a dark style the first is
    // darker than the window, and nothing dark stands out from a dark
    // window.  Both go lighter, the shadowed ones less.
    const QColor window = option.palette.color(QPalette::Window);
    const QColor text = option.palette.color(QPalette::WindowText);
    option.palette.setColor(QPalette::Dark, ColourWithContrast(window, text, kEdgeContrast));
    option.palette.setColor(QPalette::Light, ColourWithContrast(window, text, kLitEdgeContrast));
    QPainter painter(this);
    style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, this);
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
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    // Hidden before its window is shown, so it stays hidden with it, at
    // any size of the window.
    hide();
}

KeyboardMenuBar::KeyboardMenuBar(QWidget* window, bool loneAltOpensMenu)
    : QMenuBar(window), loneAltOpensMenu_(loneAltOpensMenu)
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

bool KeyboardMenuBar::eventFilter(QObject* watched, QEvent* event)
{
    // QMenuBar watches its window for the press of a lone Alt, which comes
    // as a shortcut override; where a lone Alt opens no menu it does not
    // see that press, so the release does nothing either.
    if (!loneAltOpensMenu_ && event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key == Qt::Key_Alt || key == Qt::Key_Meta)
            return false;
    }
    return QMenuBar::eventFilter(watched, event);
}

bool LoneAltOpensMenuHere()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace tavik
