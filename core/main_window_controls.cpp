/*
 * Gives each MainCtl a printable name and maps numbered control arrays to MainCtl values.
 * ControlValues keeps control texts and list contents in memory. Drop-down lists show only one of
 * their items, so their text follows the selection. Sorted lists insert items in case-insensitive
 * order and keep the same item selected.
 */
#include "core/main_window_controls.h"

#include <QRegularExpression>

QString CtlName(MainCtl c) {
    // The name list is built once, in the X-macro's order, so position i holds the name of MainCtl
    // value i.
    static const QStringList names = [] {
        QStringList all;
#define ORVALIS_NAME_ENTRY(name) all << QStringLiteral(#name);
        ORVALIS_EVERY_MAIN_CONTROL(ORVALIS_NAME_ENTRY)
#undef ORVALIS_NAME_ENTRY
        // Array elements are named as the program names them: "txtBoxTestData(2)".
        static const QRegularExpression element(
            QStringLiteral("^(txtBoxTestData|txtBoxCalData|"
                           "ShapeTestStage|TestStatus|PressBatch|UpDown1|"
                           "VIEntry|SonicClickCalBtn|SonicClickHowToBtn)(\\d)$"));
        // For example "txtBoxTestData2" becomes "txtBoxTestData(2)". The pattern takes exactly one
        // trailing digit.
        for (QString& name : all) name.replace(element, QStringLiteral("\\1(\\2)"));
        return all;
    }();
    const int i = static_cast<int>(c);
    // Values outside the list come back as "?" instead of failing.
    return i >= 0 && i < names.size() ? names[i] : QStringLiteral("?");
}

MainCtl TestDataBox(int index) {
    // The index is clamped to 0..8, so 12 gives txtBoxTestData8 and -1 gives txtBoxTestData0.
    return static_cast<MainCtl>(static_cast<int>(MainCtl::txtBoxTestData0) + qBound(0, index, 8));
}
MainCtl CalDataBox(int index) {
    return static_cast<MainCtl>(static_cast<int>(MainCtl::txtBoxCalData0) + qBound(0, index, 4));
}
MainCtl StageLight(int index) {
    // Stage lights count from 1, so index 1 maps to ShapeTestStage1 and 0 is raised to 1.
    return static_cast<MainCtl>(static_cast<int>(MainCtl::ShapeTestStage1) + qBound(1, index, 3) - 1);
}
MainCtl BatchEntry(int index) {
    return static_cast<MainCtl>(static_cast<int>(MainCtl::PressBatch0) + qBound(0, index, 5));
}
MainCtl BatchUpDown(int index) {
    return static_cast<MainCtl>(static_cast<int>(MainCtl::UpDown10) + qBound(0, index, 5));
}
MainCtl TestStatusCaption(bool calibration) {
    return calibration ? MainCtl::TestStatus1 : MainCtl::TestStatus0;
}

bool IsSortedList(MainCtl c) { return c == MainCtl::cbDataFolder || c == MainCtl::LstBoxDirFiles; }

bool IsDropDownList(MainCtl c) {
    return c == MainCtl::BaseLineCombo || c == MainCtl::ComboTestType || c == MainCtl::cbDataFolder ||
           c == MainCtl::LstBoxDirFiles;
}

QString ControlValues::Text(MainCtl c) const {
    // With no selection (-1), ListItem returns "", so the text reads empty.
    if (IsDropDownList(c)) return ListItem(c, ListIndex(c));
    return texts_.value(c);
}

void ControlValues::SetText(MainCtl c, const QString& text) {
    auto it = lists_.find(c);
    if (IsDropDownList(c)) {
        // A list without edit field can only show one of its items.
        if (it == lists_.end()) return;
        for (int i = 0; i < it->items.size(); ++i)
            if (it->items[i].compare(text, Qt::CaseInsensitive) == 0) it->index = i;
        return;
    }
    texts_[c] = text;
    // On an editable list, the text selects the item spelled exactly the same, case included, or
    // -1 when there is none.
    if (it != lists_.end()) it->index = it->items.indexOf(text);
}

void ControlValues::ListClear(MainCtl c) {
    lists_[c] = List();
    if (!IsDropDownList(c)) texts_.remove(c);
}

int ControlValues::ListAddItem(MainCtl c, const QString& text, int itemData) {
    List& list = lists_[c];
    qsizetype at = list.items.size();
    if (IsSortedList(c)) {
        at = 0;
        while (at < list.items.size() && list.items[at].compare(text, Qt::CaseInsensitive) <= 0) ++at;
        if (list.index >= at) ++list.index;
    }
    list.items.insert(at, text);
    list.data.insert(at, itemData);
    return static_cast<int>(at);
}

QString ControlValues::ListItem(MainCtl c, int index) const {
    // For a control without a list, value() yields an empty List, so the result is "".
    const List list = lists_.value(c);
    return index >= 0 && index < list.items.size() ? list.items[index] : QString();
}

int ControlValues::ListItemData(MainCtl c, int index) const {
    const List list = lists_.value(c);
    return index >= 0 && index < list.data.size() ? list.data[index] : 0;
}

void ControlValues::SetListIndex(MainCtl c, int index) {
    List& list = lists_[c];
    // -1 (no selection) is allowed; any other index outside the list is ignored.
    if (index < -1 || index >= list.items.size()) return;
    list.index = index;
    // An editable list's text follows the new item; clearing the selection leaves the text as it
    // was.
    if (!IsDropDownList(c) && index >= 0) texts_[c] = list.items[index];
}
MainCtl CalButton(int index) {
    return static_cast<MainCtl>(static_cast<int>(MainCtl::SonicClickCalBtn0) + qBound(0, index, 5));
}
MainCtl HowToButton(int index) {
    // How-to buttons count from 1 to 4, so index 1 maps to SonicClickHowToBtn1.
    return static_cast<MainCtl>(static_cast<int>(MainCtl::SonicClickHowToBtn1) + qBound(1, index, 4) - 1);
}
MainCtl MeterEntry(int index) {
    return static_cast<MainCtl>(static_cast<int>(MainCtl::VIEntry0) + qBound(0, index, 1));
}
