/*
 * Gives marked labels an accessible interface of their own and sends the events that go with it.
 * ExposeAsResultField marks and names a label; when Qt asks for an interface, resultFieldFactory
 * builds a ResultFieldAccessible for marked labels only. That object keeps no copy of the text, so
 * each query reads the label as it is now. The two Announce functions send nothing while
 * accessibility is inactive.
 */
#include "platform/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QTextCursor>
#include <QTextEdit>

namespace tavik {

namespace {

// The property that marks a label as a result field.
constexpr const char* kResultFieldProperty = "tavikResultField";

// A result field seen by assistive technology: a read-only text (role
// EditableText with the read-only state, as a read-only field is spoken),
// named by its caption, whose text is the value shown.
class ResultFieldAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ResultFieldAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::EditableText) {}

    QLabel* label() const { return static_cast<QLabel*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The text interface is a second base class, so the pointer must be adjusted by this cast
        // before it becomes a void*.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.selectableText = true;
        s.multiLine = false;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        // Other kinds, such as the name set by ExposeAsResultField, come from the base class.
        if (t == QAccessible::Value)
            return label()->text();
        return QAccessibleWidget::text(t);
    }

    // The text interface: the value shown, with no caret and no selection.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = label()->text();
        // An end past the text is cut off by mid: for "25.6", offsets 2 to 9 give ".6".
        if (startOffset < 0 || endOffset < startOffset || startOffset > all.size())
            return {};
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(label()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QString all = label()->text();
        if (offset < 0 || offset >= all.size())
            return {};
        const QFontMetrics metrics(label()->font());
        // The x position is the width of the text before the character, which holds for
        // left-aligned text without margin or indent, as TextLabel sets it up.
        const QPoint origin = label()->mapToGlobal(QPoint(metrics.horizontalAdvance(all.left(offset)), 0));
        return {origin, QSize(metrics.horizontalAdvance(all.at(offset)), metrics.height())};
    }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
};

QAccessibleInterface* resultFieldFactory(const QString&, QObject* object)
{
    auto* label = qobject_cast<QLabel*>(object);
    if (label != nullptr && label->property(kResultFieldProperty).toBool())
        return new ResultFieldAccessible(label);
    // Null makes Qt go on to its other factories, so unmarked widgets keep their usual interface.
    return nullptr;
}

}  // namespace

void ExposeAsResultField(QLabel* label, const QString& caption)
{
    static const bool installed = [] {
        QAccessible::installFactory(resultFieldFactory);
        return true;
    }();
    (void)installed;
    // The mark comes before the name, because setting the name can make Qt ask for the interface,
    // and the factory turns unmarked labels away.
    label->setProperty(kResultFieldProperty, true);
    label->setAccessibleName(caption);
}

void AnnounceResultChange(QLabel* label, const QString& before)
{
    if (!QAccessible::isActive() || !label->property(kResultFieldProperty).toBool() || before == label->text())
        return;
    // The whole text counts as replaced from offset 0: "12.5" to "12.7" reports four characters
    // removed and four inserted. The label must already hold the new text.
    QAccessibleTextUpdateEvent event(label, 0, before, label->text());
    QAccessible::updateAccessibility(&event);
}

void AnnounceCaretAndSelection(QTextEdit* edit)
{
    if (edit == nullptr || !QAccessible::isActive())
        return;
    const QTextCursor cursor = edit->textCursor();
    // Start and end are in ascending order whichever way the selection was made, so the caret
    // event that follows tells at which end the caret stands.
    QAccessibleTextSelectionEvent selection(edit, cursor.selectionStart(), cursor.selectionEnd());
    QAccessible::updateAccessibility(&selection);
    QAccessibleTextCursorEvent caret(edit, cursor.position());
    QAccessible::updateAccessibility(&caret);
}

}  // namespace tavik
