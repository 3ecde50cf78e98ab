#pragma once
// The controls of the main window that other modules read or write, and a plain
// in-memory model of their values. The model stands in for widgets that do not
// exist yet and backs the test fake, so both behave alike (sorted lists, list
// index and text kept in step).
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

enum class MainCtl {
    // Text boxes and labels: Text / SetText.
    ContactPress,         // contact pressure entry (psi or kPa)
    PressDev,             // diagnostic: regulator deviation
    Press,                // diagnostic: measured regulator pressure
    TempCommTxt,          // commanded sample temperature
    TextBoxThickness,     // nominal thickness (read as a number)
    LabelThicknessUnits,  // its unit label
    txtTslope,
    txtConvergence,  // fore colour written too
    TimeKeeper,
    TesterRH,  // hidden: moisture reading
    SetPtMax,  // Setup tab: chiller set-point range
    SetPtMin,
    Comment,  // sample ID
    // Combos and lists: Text (the edit field or the selected item) and the List* calls.
    DataFolderCombo,  // combo with edit field, unsorted
    DataFileCombo,    // combo with edit field, unsorted
    BaseLineCombo,    // drop-down list, unsorted: "None" and the baseline names
    cbDataFolder,     // drop-down list, sorted (plotting setup)
    LstBoxDirFiles,   // list box, sorted; item data = the folder's index in cbDataFolder
    // Check boxes: Value 1 ticked, 0 unticked.
    BaseLineCheckBox,
    SurfaceTestCheckBox,  // fore colour written too
    BatchCheck,
    PressLok,  // "Rived-Uve"
    // Others.
    ChillerControl,          // option group: Value 0 Manual, 1 Serial; option 1 can be disabled
    UpDnPress,               // up-down of ContactPress: Value and the UpDn properties
    SonicClickChillerOnBtn,  // "Chiller On": Visible
    SonicClickXferRightBtn,  // Enabled gives the enabled or disabled look
    LblOutOfCalib,           // "Out-of-Calibration!": Visible
    Timer1Sec,               // the acquisition timer: Enabled, the tick runs (enabling restarts its
                             // count); Value, its interval in ms
    SSTab1,                  // the tab strip (see Tab / SetTab)
};

enum class UpDn { Min, Max, Increment };

// The control's name as the program knows it ("ContactPress").
QString CtlName(MainCtl c);
// cbDataFolder and LstBoxDirFiles keep their items sorted.
bool IsSortedList(MainCtl c);
// The drop-down lists (no edit field): their text is always the selected item.
bool IsDropDownList(MainCtl c);

class ControlValues {
  public:
    QString Text(MainCtl c) const;
    void SetText(MainCtl c, const QString& text);
    int Value(MainCtl c) const { return values_.value(c, 0); }
    void SetValue(MainCtl c, int value) { values_[c] = value; }
    bool Enabled(MainCtl c) const { return enabled_.value(c, true); }
    void SetEnabled(MainCtl c, bool on) { enabled_[c] = on; }
    bool Visible(MainCtl c) const { return visible_.value(c, true); }
    void SetVisible(MainCtl c, bool on) { visible_[c] = on; }
    int ForeColor(MainCtl c) const { return foreColor_.value(c, 0); }
    void SetForeColor(MainCtl c, int vbColour) { foreColor_[c] = vbColour; }
    int UpDownProperty(MainCtl c, UpDn p) const { return upDown_.value(Key(c, p), 0); }
    void SetUpDownProperty(MainCtl c, UpDn p, int v) { upDown_[Key(c, p)] = v; }
    bool OptionEnabled(MainCtl c, int index) const { return optionEnabled_.value(Key(c, index), true); }
    void SetOptionEnabled(MainCtl c, int index, bool on) { optionEnabled_[Key(c, index)] = on; }

    void ListClear(MainCtl c);
    // Adds an item (in sorted place for a sorted list) and returns its index.
    int ListAddItem(MainCtl c, const QString& text, int itemData = 0);
    int ListCount(MainCtl c) const { return lists_.value(c).items.size(); }
    QString ListItem(MainCtl c, int index) const;
    int ListItemData(MainCtl c, int index) const;
    int ListIndex(MainCtl c) const { return lists_.value(c).index; }
    // -1 selects nothing; an index out of range changes nothing.
    void SetListIndex(MainCtl c, int index);

  private:
    struct List {
        QStringList items;
        QVector<int> data;
        int index = -1;
    };
    static int Key(MainCtl c, int sub) { return static_cast<int>(c) * 16 + sub; }
    static int Key(MainCtl c, UpDn p) { return Key(c, static_cast<int>(p)); }

    QHash<MainCtl, QString> texts_;
    QHash<MainCtl, int> values_;
    QHash<MainCtl, bool> enabled_;
    QHash<MainCtl, bool> visible_;
    QHash<MainCtl, int> foreColor_;
    QHash<int, int> upDown_;
    QHash<int, bool> optionEnabled_;
    QHash<MainCtl, List> lists_;
};
