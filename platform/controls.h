// The window's controls: thin classes over Qt widgets, with the few
// operations the program's handlers use.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>
#include <string>

#include "platform/memolines.h"

namespace tavik {

// A single-line input field.  Its text starts empty and has no length limit;
// tabbing into it selects the whole text.  A key pressed with Alt held types
// nothing (Alt+F is a command key, never an "f").  In a dark palette its
// edge at rest stands out from the window (contrast.h), whatever the style
// draws there.
class FieldEdit final : public QLineEdit {
public:
    explicit FieldEdit(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A caption or result field: opaque, left-aligned, plain text only.
class TextLabel final : public QLabel {
public:
    explicit TextLabel(QWidget* parent);
    // Sets the text; a result field announces the change to assistive
    // technology (accessibility.h).
    void ShowText(const QString& value);
    // Lets the user select the text with the mouse and copy it (Ctrl+C); a
    // double click selects the whole text, a number with its sign and
    // decimal separator.
    void SetSelectable();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A lowered rectangular frame around a group of fields; takes no input.  In
// a dark palette both its edges are lighter than the window (the shadowed
// top and left less so), so that it stands out (contrast.h).
class SunkenFrame final : public QFrame {
public:
    explicit SunkenFrame(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A push button that is never the default button: Enter does not press it.
class CommandButton final : public QPushButton {
public:
    explicit CommandButton(QWidget* parent);
};

// A picture stretched to fill its box.
class PictureLabel final : public QLabel {
public:
    explicit PictureLabel(QWidget* parent);
    void SetPicture(const QString& resource);
};

// The data file's line store: a multi-line text that the program alone
// writes.  It is never shown and takes no keyboard focus, so nothing a user
// types can reach the data file through it.
class LinesEdit final : public QPlainTextEdit {
public:
    explicit LinesEdit(QWidget* parent);
    LineStore* Lines() { return &lines_; }

private:
    LineStore lines_;
};

// A window's menu bar.  The keyboard reaches it without accelerator letters:
// F10, or (where `loneAltOpensMenu`) Alt pressed and released with no other
// key between, opens the first menu, from where the arrow keys, Enter and
// Escape go on.  Without `loneAltOpensMenu` a lone Alt does nothing at all.
class KeyboardMenuBar final : public QMenuBar {
public:
    KeyboardMenuBar(QWidget* window, bool loneAltOpensMenu);
    void OpenFirstMenu();

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool loneAltOpensMenu_;
};

// Whether a lone Alt may open a menu on this display.  A Wayland compositor
// lets a menu open only on the press of a key or a button, and Qt opens the
// menu of a lone Alt on its release: weston closes it at once.  So not on
// Wayland, where F10 opens the menu.
bool LoneAltOpensMenuHere();

}  // namespace tavik
