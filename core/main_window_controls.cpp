#include "core/main_window_controls.h"

QString CtlName(MainCtl c) {
    switch (c) {
        case MainCtl::ContactPress:
            return QStringLiteral("ContactPress");
        case MainCtl::PressDev:
            return QStringLiteral("PressDev");
        case MainCtl::Press:
            return QStringLiteral("Press");
        case MainCtl::TempCommTxt:
            return QStringLiteral("TempCommTxt");
        case MainCtl::TextBoxThickness:
            return QStringLiteral("TextBoxThickness");
        case MainCtl::LabelThicknessUnits:
            return QStringLiteral("LabelThicknessUnits");
        case MainCtl::txtTslope:
            return QStringLiteral("txtTslope");
        case MainCtl::txtConvergence:
            return QStringLiteral("txtConvergence");
        case MainCtl::TimeKeeper:
            return QStringLiteral("TimeKeeper");
        case MainCtl::TesterRH:
            return QStringLiteral("TesterRH");
        case MainCtl::SetPtMax:
            return QStringLiteral("SetPtMax");
        case MainCtl::SetPtMin:
            return QStringLiteral("SetPtMin");
        case MainCtl::Comment:
            return QStringLiteral("Comment");
        case MainCtl::DataFolderCombo:
            return QStringLiteral("DataFolderCombo");
        case MainCtl::DataFileCombo:
            return QStringLiteral("DataFileCombo");
        case MainCtl::BaseLineCombo:
            return QStringLiteral("BaseLineCombo");
        case MainCtl::cbDataFolder:
            return QStringLiteral("cbDataFolder");
        case MainCtl::LstBoxDirFiles:
            return QStringLiteral("LstBoxDirFiles");
        case MainCtl::BaseLineCheckBox:
            return QStringLiteral("BaseLineCheckBox");
        case MainCtl::SurfaceTestCheckBox:
            return QStringLiteral("SurfaceTestCheckBox");
        case MainCtl::BatchCheck:
            return QStringLiteral("BatchCheck");
        case MainCtl::PressLok:
            return QStringLiteral("PressLok");
        case MainCtl::ChillerControl:
            return QStringLiteral("ChillerControl");
        case MainCtl::UpDnPress:
            return QStringLiteral("UpDnPress");
        case MainCtl::SonicClickChillerOnBtn:
            return QStringLiteral("SonicClickChillerOnBtn");
        case MainCtl::SonicClickXferRightBtn:
            return QStringLiteral("SonicClickXferRightBtn");
        case MainCtl::LblOutOfCalib:
            return QStringLiteral("LblOutOfCalib");
        case MainCtl::Timer1Sec:
            return QStringLiteral("Timer1Sec");
        case MainCtl::SSTab1:
            return QStringLiteral("SSTab1");
    }
    return QStringLiteral("?");
}

bool IsSortedList(MainCtl c) { return c == MainCtl::cbDataFolder || c == MainCtl::LstBoxDirFiles; }

bool IsDropDownList(MainCtl c) {
    return c == MainCtl::BaseLineCombo || c == MainCtl::cbDataFolder || c == MainCtl::LstBoxDirFiles;
}

QString ControlValues::Text(MainCtl c) const {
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
    const List list = lists_.value(c);
    return index >= 0 && index < list.items.size() ? list.items[index] : QString();
}

int ControlValues::ListItemData(MainCtl c, int index) const {
    const List list = lists_.value(c);
    return index >= 0 && index < list.data.size() ? list.data[index] : 0;
}

void ControlValues::SetListIndex(MainCtl c, int index) {
    List& list = lists_[c];
    if (index < -1 || index >= list.items.size()) return;
    list.index = index;
    if (!IsDropDownList(c) && index >= 0) texts_[c] = list.items[index];
}
