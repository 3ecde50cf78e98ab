/*
 * Maps each MainCtl id to its bound Qt widget and carries each read and write through whichever
 * widget kind qobject_cast finds. When no widget is bound, or the widget kind lacks that property,
 * it falls back to the in-memory ControlValues. Most setters also write ControlValues, which keeps
 * the colours a palette cannot report. Widgets are held by QPointer, so a destroyed widget reads
 * as unbound. Enable, show and option-enable changes are deferred through ChangeShownWindow, and
 * the enabled and visible reads return a pending setting until it has been applied.
 */
#include "ui/forms/control_binding.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "platform/windows_after_tick.h"
#include "ui/forms/stage_light_widget.h"

// Colours use &HBBGGRR form: the low byte is red, the next green and the third blue, so 0x123456
// gives red 0x56, green 0x34 and blue 0x12. The window-text marker instead takes the application
// palette's active text colour, or black when there is no widget.
QColor VbToQColor(int vbColour, const QWidget* widget) {
    // The style's own text colour: the widget's present group may be the disabled one
    // (a control enabled while its window still is not), and that grey must not stick.
    if (vbColour == VbColour::kWindowText)
        return widget ? QApplication::palette(widget).color(QPalette::Active, QPalette::Text)
                      : QColor(Qt::black);
    return QColor(vbColour & 0xFF, (vbColour >> 8) & 0xFF, (vbColour >> 16) & 0xFF);
}

// The widget is named after its control, and it replaces any earlier widget bound to the same
// control.
void ControlBinding::Bind(MainCtl c, QWidget* widget) {
    widget->setObjectName(CtlName(c));
    widgets_[c] = widget;
}

// A button's position in the list is its option value; QPointers let a destroyed button be
// skipped.
void ControlBinding::BindOptions(MainCtl c, const QList<QWidget*>& options) {
    QList<QPointer<QWidget>> list;
    for (QWidget* w : options) list << QPointer<QWidget>(w);
    options_[c] = list;
}

// Checks widget kinds in turn. The plain-text box reports CRLF line ends, which SetText turns back
// into LF, so text read and written back round-trips. A list widget with no current item gives an
// empty string, and an unbound control returns its memory copy.
QString ControlBinding::Text(MainCtl c) const {
    QWidget* w = Widget(c);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QComboBox*>(w)) return b->currentText();
    if (auto* a = qobject_cast<QAbstractButton*>(w)) return a->text();
    if (auto* s = qobject_cast<QSpinBox*>(w)) return s->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return m->toPlainText().replace('\n', QStringLiteral("\r\n"));
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->currentItem() ? l->currentItem()->text() : QString();
    return values_.Text(c);
}

void ControlBinding::SetText(MainCtl c, const QString& text) {
    QWidget* w = Widget(c);
    if (!w) {
        values_.SetText(c, text);
        return;
    }
    // Blocks the widget's signals so that text set by the logic raises no change events of its
    // own.
    const QSignalBlocker quiet(w);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
        // The caret goes to the start so that a long value shows its beginning rather than its
        // end.
        e->setCursorPosition(0);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    } else if (auto* b = qobject_cast<QComboBox*>(w)) {
        if (b->isEditable()) {
            b->setEditText(text);
        } else {
            // MatchFixedString compares case-insensitively; text that matches no item leaves the
            // selection as it was.
            const int i = b->findText(text, Qt::MatchFixedString);
            if (i >= 0) b->setCurrentIndex(i);
        }
    } else if (auto* a = qobject_cast<QAbstractButton*>(w)) {
        a->setText(text);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        m->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
}

int ControlBinding::Value(MainCtl c) const {
    // The one-second timer's value always comes from memory, whatever widget is bound.
    if (c == MainCtl::Timer1Sec) return values_.Value(c);
    QWidget* w = Widget(c);
    if (auto* check = qobject_cast<QCheckBox*>(w)) return check->isChecked() ? 1 : 0;
    if (auto* spin = qobject_cast<QSpinBox*>(w)) return spin->value();
    // An option group reads as the index of its first checked button; with none checked, the
    // memory value is used.
    const auto options = options_.value(c);
    for (int i = 0; i < options.size(); ++i)
        if (auto* o = qobject_cast<QAbstractButton*>(options[i].data()); o && o->isChecked()) return i;
    return values_.Value(c);
}

void ControlBinding::SetValue(MainCtl c, int value) {
    QWidget* w = Widget(c);
    const auto options = options_.value(c);
    if (auto* check = qobject_cast<QCheckBox*>(w)) {
        const QSignalBlocker quiet(check);
        check->setChecked(value != 0);
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        const QSignalBlocker quiet(spin);
        spin->setValue(value);
    } else if (!options.isEmpty()) {
        // An index outside the group checks nothing, but the value is still stored below. Checking
        // one radio button of an exclusive group unchecks the rest.
        if (value >= 0 && value < options.size())
            if (auto* o = qobject_cast<QAbstractButton*>(options[value].data())) {
                const QSignalBlocker quiet(o);
                o->setChecked(true);
            }
    }
    values_.SetValue(c, value);
}

bool ControlBinding::Enabled(MainCtl c) const {
    // A setting still waiting to be applied wins, so the logic reads back what it has just set.
    if (const auto set = enabledAhead_.Of(c)) return *set;
    QWidget* w = Widget(c);
    // The control's own setting: a disabled window or frame greys it without changing it.
    return w ? !w->testAttribute(Qt::WA_ForceDisabled) : values_.Enabled(c);
}

void ControlBinding::SetEnabled(MainCtl c, bool on) {
    values_.SetEnabled(c, on);
    QWidget* widget = Widget(c);
    // With no widget only the memory copy changes; ApplyColours itself returns at once without a
    // widget.
    if (!widget) return ApplyColours(c);
    // Colours are reapplied after the widget's enabled state changes, once the change is actually
    // shown.
    enabledAhead_.Set(*widget, c, on, [this, c, on](QWidget& w) {
        w.setEnabled(on);
        ApplyColours(c);
    });
}

bool ControlBinding::Visible(MainCtl c) const {
    if (const auto set = visibleAhead_.Of(c)) return *set;
    QWidget* w = Widget(c);
    // Hidden only by its own choice: a window not yet shown still counts its controls visible.
    return w ? !w->isHidden() : values_.Visible(c);
}

void ControlBinding::SetVisible(MainCtl c, bool on) {
    values_.SetVisible(c, on);
    if (QWidget* widget = Widget(c))
        visibleAhead_.Set(*widget, c, on, [on](QWidget& w) { w.setVisible(on); });
}

void ControlBinding::SetForeColor(MainCtl c, int vbColour) {
    values_.SetForeColor(c, vbColour);
    ApplyColours(c);
}

void ControlBinding::SetBackColor(MainCtl c, int vbColour) {
    values_.SetBackColor(c, vbColour);
    // A stage light takes its back colour directly rather than through the palette.
    if (auto* light = qobject_cast<StageLightWidget*>(Widget(c))) {
        light->SetColour(VbToQColor(vbColour, light));
        return;
    }
    ApplyColours(c);
}

// Colours that were set go into the widget's palette. The disabled look of a box keeps
// its grey text on the window's ground, as the greyed lists beside it show: an empty
// greyed box must not look open to typing.
void ControlBinding::ApplyColours(MainCtl c) {
    QWidget* w = Widget(c);
    // Buttons and stage lights keep their own styling and get no palette colours.
    if (!w || qobject_cast<StageLightWidget*>(w) || qobject_cast<QAbstractButton*>(w)) return;
    QPalette palette = w->palette();
    const ControlValues& v = values_;
    const QColor fore = VbToQColor(v.ForeColor(c), w);
    const QColor back = VbToQColor(v.BackColor(c), w);
    // Active and Inactive both get the colours, so a control looks the same whether or not its
    // window has focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, fore);
        palette.setColor(group, QPalette::WindowText, fore);
        palette.setColor(group, QPalette::Base, back);
    }
    // The disabled ground copies the disabled window colour, while the disabled text keeps the
    // style's colour.
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Disabled, QPalette::Window));
    w->setPalette(palette);
}

// A spin box reports its own limits; any other widget, or a property the switch does not handle,
// falls back to memory.
int ControlBinding::UpDownProperty(MainCtl c, UpDn p) const {
    if (auto* spin = qobject_cast<QSpinBox*>(Widget(c))) {
        switch (p) {
            case UpDn::Min:
                return spin->minimum();
            case UpDn::Max:
                return spin->maximum();
            case UpDn::Increment:
                return spin->singleStep();
        }
    }
    return values_.UpDownProperty(c, p);
}

void ControlBinding::SetUpDownProperty(MainCtl c, UpDn p, int value) {
    values_.SetUpDownProperty(c, p, value);
    auto* spin = qobject_cast<QSpinBox*>(Widget(c));
    if (!spin) return;
    const QSignalBlocker quiet(spin);
    switch (p) {
        case UpDn::Min:
            spin->setMinimum(value);
            break;
        case UpDn::Max:
            spin->setMaximum(value);
            break;
        case UpDn::Increment:
            spin->setSingleStep(value);
            break;
    }
}

// Memory is updated first. An index outside the group, or a button already destroyed, changes only
// memory. The widget change is deferred like enable and show, and the captured QPointer skips a
// button destroyed before the change runs.
void ControlBinding::SetOptionEnabled(MainCtl c, int index, bool on) {
    values_.SetOptionEnabled(c, index, on);
    const auto options = options_.value(c);
    if (index < 0 || index >= options.size() || !options[index]) return;
    ChangeShownWindow([option = options[index], on] {
        if (option) option->setEnabled(on);
    });
}

void ControlBinding::SetFocus(MainCtl c) {
    if (QWidget* w = Widget(c)) w->setFocus();
}

// Only a line edit has a lock of its own; other controls report the stored flag.
bool ControlBinding::Locked(MainCtl c) const {
    if (auto* e = qobject_cast<QLineEdit*>(Widget(c))) return e->isReadOnly();
    return values_.Locked(c);
}

void ControlBinding::SetLocked(MainCtl c, bool on) {
    values_.SetLocked(c, on);
    if (auto* e = qobject_cast<QLineEdit*>(Widget(c))) e->setReadOnly(on);
}

QString ControlBinding::Hint(MainCtl c) const {
    if (auto* e = qobject_cast<QLineEdit*>(Widget(c))) return e->placeholderText();
    return values_.Hint(c);
}

void ControlBinding::SetHint(MainCtl c, const QString& hint) {
    values_.SetHint(c, hint);
    if (auto* e = qobject_cast<QLineEdit*>(Widget(c))) e->setPlaceholderText(hint);
}

// Without a line edit, the caret reads as being at the end, that is, the length of the control's
// text.
int ControlBinding::SelStart(MainCtl c) const {
    if (auto* e = qobject_cast<QLineEdit*>(Widget(c))) return e->cursorPosition();
    return static_cast<int>(Text(c).size());
}

void ControlBinding::SetSelStart(MainCtl c, int caret) {
    if (auto* e = qobject_cast<QLineEdit*>(Widget(c))) e->setCursorPosition(caret);
}

void ControlBinding::ListClear(MainCtl c) {
    values_.ListClear(c);
    QWidget* w = Widget(c);
    const QSignalBlocker quiet(w);
    if (auto* b = qobject_cast<QComboBox*>(w)) {
        b->clear();
        if (b->isEditable()) b->setEditText(QString());
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        l->clear();
    }
}

int ControlBinding::ListAddItem(MainCtl c, const QString& text, int itemData) {
    // The memory model knows where a sorted list puts the item; the widget follows it.
    const int at = values_.ListAddItem(c, text, itemData);
    QWidget* w = Widget(c);
    const QSignalBlocker quiet(w);
    if (auto* b = qobject_cast<QComboBox*>(w)) {
        // Inserting into a combo can change its current item and with it the edit text, so the
        // typed text is saved and put back.
        const QString edit = b->isEditable() ? b->currentText() : QString();
        b->insertItem(at, text, itemData);
        if (b->isEditable()) b->setEditText(edit);
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        auto* item = new QListWidgetItem(text);
        item->setData(Qt::UserRole, itemData);
        l->insertItem(at, item);
    }
    return at;
}

// Counts, items and item data come from memory only; the widgets mirror it through ListClear and
// ListAddItem.
int ControlBinding::ListCount(MainCtl c) const { return values_.ListCount(c); }
QString ControlBinding::ListItem(MainCtl c, int index) const { return values_.ListItem(c, index); }
int ControlBinding::ListItemData(MainCtl c, int index) const { return values_.ListItemData(c, index); }

int ControlBinding::ListIndex(MainCtl c) const {
    QWidget* w = Widget(c);
    // Example: item 2 "Steel" is current but the operator has typed "Ste"; the texts differ, so
    // the index reads as -1.
    if (auto* b = qobject_cast<QComboBox*>(w)) {
        // An edit field whose text is not the selected item selects nothing.
        if (b->isEditable() && b->currentIndex() >= 0 && b->itemText(b->currentIndex()) != b->currentText())
            return -1;
        return b->currentIndex();
    }
    if (auto* l = qobject_cast<QListWidget*>(w)) return l->currentRow();
    return values_.ListIndex(c);
}

void ControlBinding::SetListIndex(MainCtl c, int index) {
    // Memory takes any index. The widget changes only for -1 through ListCount - 1, where -1
    // clears the selection and, in an editable combo, its text.
    values_.SetListIndex(c, index);
    QWidget* w = Widget(c);
    const QSignalBlocker quiet(w);
    if (index < -1 || index >= values_.ListCount(c)) return;
    if (auto* b = qobject_cast<QComboBox*>(w)) {
        b->setCurrentIndex(index);
        if (index < 0 && b->isEditable()) b->setEditText(QString());
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        l->setCurrentRow(index);
    }
}
