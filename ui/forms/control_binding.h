#pragma once
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/main_window.h"

// The one table that ties the main window's controls to its widgets. What a call
// does follows from the kind of widget bound (a line edit, label, combo, check
// box, spin box as an up-down, radio group, button, stage light); a control
// without a widget keeps its values in memory. Values set through here never
// raise the widgets' signals: the window logic raises the events it relies on.
// Which controls are there to press (enabled, visible) is shown the way every change a
// tick makes to a window is (ChangeShownWindow): after the clicks and keys held during
// the tick; meanwhile the control reads as it was set.
class ControlBinding {
  public:
    void Bind(MainCtl c, QWidget* widget);
    // An option group: the buttons of values 0, 1, ...
    void BindOptions(MainCtl c, const QList<QWidget*>& options);
    QWidget* Widget(MainCtl c) const { return widgets_.value(c); }

    QString Text(MainCtl c) const;
    void SetText(MainCtl c, const QString& text);
    int Value(MainCtl c) const;
    void SetValue(MainCtl c, int value);
    bool Enabled(MainCtl c) const;
    void SetEnabled(MainCtl c, bool on);
    bool Visible(MainCtl c) const;
    void SetVisible(MainCtl c, bool on);
    void SetForeColor(MainCtl c, int vbColour);
    void SetBackColor(MainCtl c, int vbColour);
    int UpDownProperty(MainCtl c, UpDn p) const;
    void SetUpDownProperty(MainCtl c, UpDn p, int value);
    void SetOptionEnabled(MainCtl c, int index, bool on);
    void SetFocus(MainCtl c);
    bool Locked(MainCtl c) const;
    void SetLocked(MainCtl c, bool on);
    QString Hint(MainCtl c) const;
    void SetHint(MainCtl c, const QString& hint);
    int SelStart(MainCtl c) const;
    void SetSelStart(MainCtl c, int caret);
    void ListClear(MainCtl c);
    int ListAddItem(MainCtl c, const QString& text, int itemData);
    int ListCount(MainCtl c) const;
    QString ListItem(MainCtl c, int index) const;
    int ListItemData(MainCtl c, int index) const;
    int ListIndex(MainCtl c) const;
    void SetListIndex(MainCtl c, int index);

    // What a control was given last, for the colours a widget does not report.
    const ControlValues& Values() const { return values_; }

  private:
    void ApplyColours(MainCtl c);
    // Shows a setting of the control's widget through ChangeShownWindow; `ahead` answers for it
    // until it is shown.
    void ShowLater(QHash<MainCtl, bool>& ahead, MainCtl c, bool on, std::function<void(QWidget&)> show);

    QHash<MainCtl, QPointer<QWidget>> widgets_;
    QHash<MainCtl, QList<QPointer<QWidget>>> options_;
    ControlValues values_;                              // controls without a widget, and colours
    QHash<MainCtl, bool> enabledAhead_, visibleAhead_;  // set, not yet shown
};

// A &HBBGGRR colour (or the window-text colour) as Qt's.
QColor VbToQColor(int vbColour, const QWidget* widget);
