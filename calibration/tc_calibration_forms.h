#pragma once
// The logic of the thermocouple calibration's windows: the calibrator type choice
// (frmTcCalType), the settling waits (frmTcCalWait, frmTcCalWaitMan) and the deviation
// list that stays open while the points are read (frmTcCalSetup for the serial
// calibrators, frmTcCalSetupMan for the manual one). The windows show Controls() and
// forward their events here; results go back through gbUserAbort, gCalibState and the
// members' Boolean results.
#include <QString>
#include <QStringList>
#include <functional>

namespace modTcCal {

// ---- frmTcCalType ---------------------------------------------------------------------
class TcCalTypeChoice {
  public:
    static const QStringList& TypeNames();  // "EuroTron Unical" .. "Piecal (manual)"
    void Form_Activate();                   // the option of gTcCalType; gbUserAbort True
    // OK with the option chosen: a change of type is confirmed first. The window unloads.
    void OK_Click(int chosen);
    int selected() const { return selected_; }

  private:
    int selected_ = 0;
};

// ---- frmTcCalWait and frmTcCalWaitMan -------------------------------------------------------
// The amplifiers' settling period: 180 s counted down with events; the manual
// calibrator's wait counts only after Continue.
class TcCalSettlingWait {
  public:
    static constexpr int kSettlingSeconds = 180;
    struct Controls {
        QString countdown;  // "Warm-up Left:   m:ss"
        bool countdownVisible = true;
        bool continueEnabled = true;    // manual form only
        bool instructionsShown = true;  // manual form: lines 1 to 3 (else the settling text)
        QString waitLine;               // manual form: LabInstr(3)
    };
    // The manual wait shows no countdown until Continue.
    explicit TcCalSettlingWait(bool manual) : manual_(manual) { c_.countdownVisible = !manual; }
    const Controls& controls() const { return c_; }
    std::function<void()> onChanged;
    // Tests: runs on every pass of the countdown (the operator acting meanwhile).
    static std::function<void(TcCalSettlingWait&)>& WhileWaiting();

    // Runs the countdown to its end; True when it ended by Abort (also in gbUserAbort).
    bool Run();
    void Continue_Click();
    void Abort_Click() { aborted_ = true; }
    static QString CountdownText(int secondsLeft);
    bool manual() const { return manual_; }

  private:
    void Changed();
    Controls c_;
    bool manual_;
    bool started_ = false;
    bool aborted_ = false;
};

// ---- frmTcCalSetup and frmTcCalSetupMan -----------------------------------------------------
class TcCalDeviationForm {
  public:
    struct Controls {
        bool open = false;
        bool manual = false;
        QString title;
        QStringList list;  // ListResults
        int selected = -1;
        QString buttonCaption;  // SonicClickContinueBtn
        bool buttonEnabled = true;
        bool abortVisible = true;  // manual form: SonicClick1Abort
        QString message;           // manual form: MessBox
    };
    const Controls& controls() const { return c_; }
    std::function<void()> onChanged;
    // Tests: runs on every pass of a waiting member (the operator acting meanwhile).
    std::function<void(TcCalDeviationForm&)> whileWaiting;

    // Opens the window of the calibrator kind for the channel, with the table's head lines.
    void Open(bool manual, short channel, const QStringList& headLines);
    // Closes it (no result).
    void Close();
    void AddLine(const QString& line);
    void SetList(const QStringList& lines);  // the whole table, the last line selected

    // Serial: the button becomes "Finish" and the member waits for it. Always False.
    bool FinishThisCal();
    // Manual: asks for the temperature and waits; True for Continue, False for Abort.
    bool SetManualCalTemp(float t, bool redo);
    // Manual: "Finish"; True when it was pressed.
    bool FinishThisCalManual();

    void Continue_Click();
    void Abort_Click();  // manual form's Abort
    bool pressed() const { return pressed_; }
    short lastListedPoint = 0;  // the manual form lists each point's line once

  private:
    void Changed();
    void WaitForButton();
    Controls c_;
    bool pressed_ = false;
    short channel_ = 0;
};

// The one deviation window of the program.
TcCalDeviationForm& TcCalDeviation();

}  // namespace modTcCal
