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
// nothing (Alt+F is a command key, never an "f").
class FieldEdit final : public QLineEdit {
public:
    explicit FieldEdit(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A caption or result field: opaque, left-aligned, plain text only.
class TextLabel final : public QLabel {
public:
    explicit TextLabel(QWidget* parent);
    // Sets the text; a result field announces the change to assistive
    // technology (accessibility.h).
    void ShowText(const QString& value);
    // Lets the user select and copy the text with the mouse.
    void SetSelectable();
};

// A lowered rectangular frame around a group of fields; takes no input.
class SunkenFrame final : public QFrame {
public:
    explicit SunkenFrame(QWidget* parent);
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

// A multi-line field whose lines are the data file's line store.  Like an
// input field, it types nothing while Alt is held.
class LinesEdit final : public QPlainTextEdit {
public:
    explicit LinesEdit(QWidget* parent);
    LineStore* Lines() { return &lines_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    LineStore lines_;
};

// A window's menu bar.  The keyboard reaches it without accelerator letters:
// F10, or Alt pressed and released with no other key between, opens the
// first menu, from where the arrow keys, Enter and Escape go on.
class KeyboardMenuBar final : public QMenuBar {
public:
    explicit KeyboardMenuBar(QWidget* window);
    void OpenFirstMenu();

protected:
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace tavik
