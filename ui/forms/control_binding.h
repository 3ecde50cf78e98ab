#pragma once
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/main_window.h"
#include "platform/windows_after_tick.h"

// On-off settings of widgets (enabled, visible) shown the way every change a tick makes to a
// window is (ChangeShownWindow): until a setting has been shown it reads as it was last set.
template <class Key>
class SettingsAhead {
  public:
    // The setting last asked for the key and not yet shown, if any.
    std::optional<bool> Of(const Key& key) const {
        const auto set = ahead_.constFind(key);
        return set == ahead_.cend() ? std::nullopt : std::optional<bool>(*set);
    }
    // Asks for the setting; show puts it on the widget, once it may be shown.
    void Set(QWidget& widget, const Key& key, bool on, std::function<void(QWidget&)> show) {
        ahead_[key] = on;
        ChangeShownWindow([this, guard = QPointer<QWidget>(&widget), key, on, show = std::move(show)] {
            if (!guard) return;
            show(*guard);
            // The last setting asked is shown: the key reads as its widget again.
            if (ahead_.value(key, !on) == on) ahead_.remove(key);
        });
    }

  private:
    QHash<Key, bool> ahead_;
};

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

    QHash<MainCtl, QPointer<QWidget>> widgets_;
    QHash<MainCtl, QList<QPointer<QWidget>>> options_;
    ControlValues values_;  // controls without a widget, and colours
    SettingsAhead<MainCtl> enabledAhead_, visibleAhead_;
};

// A &HBBGGRR colour (or the window-text colour) as Qt's.
QColor VbToQColor(int vbColour, const QWidget* widget);
