// What a screen reader is told about the window's result fields: each is a
// read-only text whose name is its caption ("altitude") and whose text is
// the value shown ("25.671121536764"), and each change of the value is
// announced as the text a screen reader reads out.
#pragma once

#include <QString>

class QLabel;
class QTextEdit;

namespace tavik {

// Makes `label` a result field for assistive technology: named `caption`,
// read-only text with the label's text as its content.  Qt asks for its
// accessible interface through a factory installed at the first call.
void ExposeAsResultField(QLabel* label, const QString& caption);

// Tells assistive technology that the text of a result field went from
// `before` to the label's text now (the text-changed events a screen
// reader announces).  Nothing is sent for other labels, or when no
// assistive technology listens.
void AnnounceResultChange(QLabel* label, const QString& before);

// Tells assistive technology where the caret and the selection of `edit`
// are now.  A text browser moves them to the next link on Tab without
// saying so, and a screen reader speaks a link on these events.  Nothing is
// sent when no assistive technology listens.
void AnnounceCaretAndSelection(QTextEdit* edit);

}  // namespace tavik
