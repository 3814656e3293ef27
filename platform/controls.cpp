#include "controls.h"

#include <QPixmap>

namespace tavik {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(true);
    setAutoFillBackground(true);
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

}  // namespace tavik
