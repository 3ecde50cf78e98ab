#pragma once
// The controls of the main window that other modules read or write, and a plain
// in-memory model of their values. The model stands in for widgets that do not
// exist yet and backs the test fake, so both behave alike (sorted lists, list
// index and text kept in step).
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// clang-format off
// The Setup tab's own controls (option groups: Value is the selected index;
// up-downs: Value and the UpDn properties; PressBatch(i) with its up-down UpDown1(i)).
#define ORVALIS_SETUP_TAB_CONTROLS(X)                                                                         \
    X(OptUnits)                                                                                               \
    X(OptThicknessStored)                                                                                     \
    X(OptBatchType)                                                                                           \
    X(LabelBatchUnits)         /* the batch values' unit, by batch type and units */                          \
    X(PressBatch0) X(PressBatch1) X(PressBatch2) X(PressBatch3) X(PressBatch4) X(PressBatch5)                 \
    X(UpDown10) X(UpDown11) X(UpDown12) X(UpDown13) X(UpDown14) X(UpDown15)                                   \
    X(AreaOrDiaOption)                                                                                        \
    X(SampleArea)                                                                                             \
    X(MaxSampAreaLabel)                                                                                       \
    X(KitNo)                                                                                                  \
    X(SonicClickRangeSelectBtn)                                                                               \
    X(SonicClickRangeEstimatorBtn)                                                                            \
    X(SetPtDefault)                                                                                           \
    X(SetPtMinUpDn)                                                                                           \
    X(StPtDefUpDn)                                                                                            \
    X(SetPtMaxUpDn)                                                                                           \
    X(SetPtFixed)                                                                                             \
    X(CheckPCMtesting)                                                                                        \
    X(txtMeltTemp)                                                                                            \
    X(txtBakeTime)                                                                                            \
    X(UpDown3)                                                                                                \
    X(LabelMeltTemp)                                                                                          \
    X(LabelMeltDuration)                                                                                      \
    X(LabelMeltDegC)                                                                                          \
    X(LabelBakeMin)                                                                                           \
    X(AccuracyOpt)                                                                                            \
    X(CheckBoxCreatePDF)                                                                                      \
    X(SonicClickDataStoreBtn)                                                                                 \
    X(TxtPassWord)                                                                                            \
    X(btnCalc)

// Every control of the main window that logic reads or writes, with what the
// logic uses of it. X(name) gives the enum value MainCtl::name; a control array
// element "txtBoxTestData(2)" is MainCtl::txtBoxTestData2 (see the helpers below).
// clang-format off
#define ORVALIS_MAIN_CONTROLS(X)                                                                              \
    /* Text boxes and labels: Text / SetText; back and fore colours. */                                       \
    X(ContactPress)              /* contact pressure entry (psi or kPa) */                                    \
    X(PressDev)                  /* diagnostic: regulator deviation */                                        \
    X(Press)                     /* diagnostic: measured regulator pressure */                                \
    X(TempCommTxt)               /* commanded sample temperature */                                           \
    X(TextBoxThickness)          /* nominal thickness (read as a number) */                                   \
    X(LabelThicknessUnits)       /* its unit label */                                                         \
    X(txtTslope)                 /* diagnostic: power-loop temperature error */                               \
    X(txtConvergence)            /* fore colour written too */                                                \
    X(TimeKeeper)                /* elapsed test minutes */                                                   \
    X(TesterRH)                  /* diagnostic: ambient humidity */                                           \
    X(SetPtMax)                  /* Setup tab: chiller set-point range */                                     \
    X(SetPtMin)                                                                                               \
    X(Comment)                   /* sample ID */                                                              \
    X(LabelFileType)                                                                                          \
    X(LabelContactPressureUnits)                                                                              \
    X(LabelContactPress)         /* "Sample Contact Pressure:" */                                             \
    X(LabelThickness)            /* "Nominal" or "Actual" + " Sample Thickness:" */                           \
    X(LabelMacros)               /* the Macros box's label */                                                 \
    X(LabelComponentRAUnits)     /* Test Data frame: "K-in" or "K-cm" of the RA unit */                       \
    X(txtBoxTestData0) X(txtBoxTestData1) X(txtBoxTestData2) X(txtBoxTestData3) X(txtBoxTestData4)            \
    X(txtBoxTestData5) X(txtBoxTestData6) X(txtBoxTestData7) X(txtBoxTestData8)                               \
    /* the labels of the diagnostic readouts, shown and hidden with them */                                   \
    X(LabelTestData0) X(LabelTestData1) X(LabelTestData3) X(LabelTslope) X(LabelTesterRH)                     \
    X(LabelPress) X(LabelPressDev)                                                                            \
    X(txtBoxCalData0) X(txtBoxCalData1) X(txtBoxCalData2) X(txtBoxCalData3) X(txtBoxCalData4)                 \
    X(txtBogus)                  /* calibration tab: the fault line under its readings */                     \
    X(txtMsg)                    /* calibration tab: message box */                                           \
    X(TestStatus0)               /* status caption of the test tab */                                         \
    X(TestStatus1)               /* status caption of the calibration tab */                                  \
    X(TxtSerialNumberFld)        /* "Model / Serial #:" */                                                    \
    X(TxtCalibrationDateFld) X(DegCLab) X(TestTemp)                                                           \
    /* Stage lights: the back colour is the fill colour. */                                                   \
    X(ShapeTestStage1) X(ShapeTestStage2) X(ShapeTestStage3)                                                  \
    /* Combos and lists: Text (the edit field or the selected item) and the List* calls. */                   \
    X(DataFolderCombo)           /* combo with edit field, unsorted */                                        \
    X(DataFileCombo)             /* combo with edit field, unsorted */                                        \
    X(BaseLineCombo)             /* drop-down list, unsorted: "None" and the baseline names */                \
    X(ComboTestType)             /* drop-down list, unsorted: the test modes */                               \
    X(cbDataFolder)              /* drop-down list, sorted (plotting setup) */                                \
    X(LstBoxDirFiles)            /* list box, sorted; item data = the folder's index in cbDataFolder */       \
    X(LstBoxSelFiles)            /* list box, sorted: the chosen plot files; item data as LstBoxDirFiles */   \
    /* Check boxes: Value 1 ticked, 0 unticked. */                                                            \
    X(BaseLineCheckBox)                                                                                       \
    X(SurfaceTestCheckBox)       /* fore colour written too */                                                \
    X(BatchCheck)                                                                                             \
    X(PressLok)                  /* "Rived-Uve" */                                                            \
    X(SelectMacrosCheckBox)                                                                                   \
    /* Buttons: Enabled gives the enabled or disabled look; Visible. */                                       \
    X(SonicClickStartBtn) X(SonicClickStopTestBtn) X(SonicClickReleaseBtn)                                    \
    X(SonicClickChillerOnBtn)    /* "Chiller On" */                                                           \
    X(SonicClickBrowseDataBtn) X(SonicClickAboutBtn) X(CmdBtnDocs) X(SonicClickMacroInfoBtn)                  \
    X(SonicClickXferRightBtn) X(SonicClickStopCalibBtn) X(SonicClickTestTabHelpBtn)                           \
    X(SonicClickCalibTabHelpBtn) X(SonicClickPlottingTabHelpBtn) X(SonicClickPlottingSetupTabHelpBtn)         \
    X(SonicClickSetupTabHelpBtn)                                                                              \
    X(SonicClickXferLeftBtn)     /* plotting setup: "<<" */                                                   \
    X(SonicClickClearBtn)        /* plotting setup: "Clear" */                                                \
    X(SonicClickSaveBtn)         /* plotting: "Save" */                                                       \
    /* Others. */                                                                                             \
    X(ChillerControl)            /* option group: Value 0 Manual, 1 Serial; option 1 can be disabled */       \
    X(OptXAxisData) X(OptYAxisData) /* plotting setup option groups: Value the chosen option, -1 none */      \
    X(PlotTitle)                 /* plotting setup: the plot title box */                                     \
    X(UpDnPress)                 /* up-down of ContactPress: Value and the UpDn properties */                 \
    X(TestTempUpDown) X(MeltTempUpDn)                                                                         \
    X(LblOutOfCalib)             /* "Out-of-Calibration!": Visible, Text, fore colour */                      \
    X(Timer1Sec)                 /* the acquisition timer: Enabled; Value, its interval in ms */              \
    X(SSTab1)                    /* the tab strip (see Tab / SetTab) */                                       \
    X(LabelTestStage)            /* the label before the stage lights */
// clang-format on

// clang-format off
// The Calibration tab's own controls (the data boxes, txtMsg, Quit and the help button
// are in the list above). Buttons: Text is the caption; the meter entries take Locked.
#define ORVALIS_CALIBRATION_TAB_CONTROLS(X)                                                                   \
    X(VIEntry0) X(VIEntry1)      /* the operator's meter entries: voltage, current */                         \
    X(SonicClickCalBtn0) X(SonicClickCalBtn1) X(SonicClickCalBtn2)                                            \
    X(SonicClickCalBtn3) X(SonicClickCalBtn4) X(SonicClickCalBtn5)                                            \
    X(SonicClickHowToBtn1) X(SonicClickHowToBtn2) X(SonicClickHowToBtn3) X(SonicClickHowToBtn4)               \
    X(SonicClickBrowseBtn)                                                                                    \
    X(SonicClickTCCalTestBtn)                                                                                 \
    X(SonicClickPsykraTestBtn)                                                                                \
    X(CmdRuderOz)                /* the diagnostic package */                                                 \
    X(HobbsMeter)                /* the instrument's operating hours */
// clang-format on

#define ORVALIS_EVERY_MAIN_CONTROL(X) \
    ORVALIS_MAIN_CONTROLS(X) ORVALIS_SETUP_TAB_CONTROLS(X) ORVALIS_CALIBRATION_TAB_CONTROLS(X)

enum class MainCtl {
#define ORVALIS_ENUM_ENTRY(name) name,
    ORVALIS_EVERY_MAIN_CONTROL(ORVALIS_ENUM_ENTRY)
#undef ORVALIS_ENUM_ENTRY
};

// Elements of the control arrays.
MainCtl TestDataBox(int index);               // txtBoxTestData(0..8)
MainCtl CalDataBox(int index);                // txtBoxCalData(0..4)
MainCtl StageLight(int index);                // ShapeTestStage(1..3)
MainCtl TestStatusCaption(bool calibration);  // TestStatus(1) or TestStatus(0)
MainCtl BatchEntry(int index);                // PressBatch(0..5)
MainCtl BatchUpDown(int index);               // UpDown1(0..5)
MainCtl CalButton(int index);                 // SonicClickCalBtn(0..5)
MainCtl HowToButton(int index);               // SonicClickHowToBtn(1..4)
MainCtl MeterEntry(int index);                // VIEntry(0..1)

// Colours as the window's controls take them: &HBBGGRR, or the system's
// window-text colour.
namespace VbColour {
constexpr int kRed = 0x0000FF;
constexpr int kYellow = 0x00FFFF;
constexpr int kGreen = 0x00FF00;
constexpr int kBlack = 0x000000;
constexpr int kDarkYellow = 0x008080;
constexpr int kBoxEnabled = 0xC0FFFF;                       // pale yellow: a data box that is live
constexpr int kBoxDisabled = 0xE0E0E0;                      // grey: a data box that is not
constexpr int kWindowText = static_cast<int>(0x80000008u);  // the system's text colour
}  // namespace VbColour

enum class UpDn { Min, Max, Increment };

// The control's name as the program knows it ("ContactPress", "txtBoxTestData(2)").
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
    int ForeColor(MainCtl c) const { return foreColor_.value(c, VbColour::kWindowText); }
    void SetForeColor(MainCtl c, int vbColour) { foreColor_[c] = vbColour; }
    int BackColor(MainCtl c) const { return backColor_.value(c, 0xFFFFFF); }
    void SetBackColor(MainCtl c, int vbColour) { backColor_[c] = vbColour; }
    int UpDownProperty(MainCtl c, UpDn p) const { return upDown_.value(Key(c, p), 0); }
    void SetUpDownProperty(MainCtl c, UpDn p, int v) { upDown_[Key(c, p)] = v; }
    bool Locked(MainCtl c) const { return locked_.value(c, false); }
    void SetLocked(MainCtl c, bool on) { locked_[c] = on; }
    QString Hint(MainCtl c) const { return hints_.value(c); }
    void SetHint(MainCtl c, const QString& hint) { hints_[c] = hint; }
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
    QHash<MainCtl, bool> locked_;
    QHash<MainCtl, QString> hints_;
    QHash<MainCtl, int> foreColor_;
    QHash<MainCtl, int> backColor_;
    QHash<int, int> upDown_;
    QHash<int, bool> optionEnabled_;
    QHash<MainCtl, List> lists_;
};
