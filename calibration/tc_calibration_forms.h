#pragma once
// The logic of the thermocouple calibration's windows: the calibrator type choice
// (frmTcCalType), the settling waits (frmTcCalWait, frmTcCalWaitMan) and the deviation
// list that stays open while the points are read (frmTcCalSetup for the serial
// calibrators, frmTcCalSetupMan for the manual one). The windows show Controls() and
// forward their events here. No member waits: a wait for the operator is a state of the
// calibration's ticks (modTcCal::CalTcOk), which look at the answers recorded here.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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
// The amplifiers' settling period: 180 s on the program's clock, counted across the ticks;
// the manual calibrator's wait counts only after Continue. The window shows while the
// ticks go on; its buttons only record the answer, which the next tick takes.
class TcCalSettlingWait {
  public:
    static constexpr int kSettlingSeconds = 180;
    struct Controls {
        bool open = false;
        bool manual = false;
        short channel = 0;
        QString countdown;  // "Warm-up Left:   m:ss"
        bool countdownVisible = true;
        bool continueEnabled = true;    // manual form only
        bool instructionsShown = true;  // manual form: lines 1 to 3 (else the settling text)
        QString waitLine;               // manual form: LabInstr(3)
    };
    const Controls& controls() const { return c_; }
    std::function<void()> onChanged;

    // Shows the window of the calibrator kind for the channel; the serial countdown starts now.
    void Open(bool manual, short channel);
    // Closes it, the normal mouse pointer back.
    void Close();
    // A tick's look: the countdown shown as it stands; True once it has run out.
    bool CountedDown();
    // Abort, "Abort Calibration" or the window's close box was given.
    bool aborted() const { return aborted_; }

    void Continue_Click();
    void Abort_Click();
    static QString CountdownText(int secondsLeft);

  private:
    void Changed();
    void ShowCountdown();
    Controls c_;
    std::optional<qint64> deadlineMs_;  // on the program's monotonic clock, once counting
    bool aborted_ = false;
};

// The one settling window of the program.
TcCalSettlingWait& TcCalSettling();

// ---- frmTcCalSetup and frmTcCalSetupMan -----------------------------------------------------
// The deviation list. Its members that ask the operator (FinishThisCal, SetManualCalTemp,
// FinishThisCalManual) return at once; the answer is kept by the buttons for the next tick
// (AnswersForTheTick), which takes it (answer()). Each asks a question of its own: a click answers the
// question the window showed when it was given, never one asked since.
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
        QString status;            // manual form: StatusBar1's first panel, the point asked for
        int question = 0;          // the question asked: a new number at each
    };
    enum class Answer { Waiting, Pressed, Aborted };
    const Controls& controls() const { return c_; }
    std::function<void()> onChanged;

    // Opens the window of the calibrator kind for the channel, with the table's head lines.
    void Open(bool manual, short channel, const QStringList& headLines);
    // Closes it (no result).
    void Close();
    void AddLine(const QString& line);
    void SetList(const QStringList& lines);  // the whole table, the last line selected

    // Serial: the button becomes "Finish".
    void FinishThisCal();
    // Manual: asks for the calibrator's temperature (redo: it was not at it).
    void SetManualCalTemp(float t, bool redo);
    // Manual: "Finish".
    void FinishThisCalManual();
    // Manual: what the status bar says of the point asked for.
    void SetStatus(const QString& status);
    // The operator's answer to the question asked last: Pressed for Continue or Finish given
    // on it, Aborted for Abort or the close box (kept until the window opens again).
    Answer answer() const;

    // The button, given on the question the window showed as it was pressed (the press's
    // stamp): "Finish" on the Finish it showed, "Abort Cal" on any earlier question, Continue
    // on the prompt it showed and on no other.
    void Continue_Click();
    void Abort_Click();  // manual form's Abort
    // The window's close box: the channel ends unfinished, whatever the window asks.
    void CloseBox_Click();
    short lastListedPoint = 0;  // the manual form lists each point's line once

  private:
    void Changed();
    void Ask();
    Controls c_;
    bool aborted_ = false;
    bool askingFinish_ = false;
};

// The one deviation window of the program.
TcCalDeviationForm& TcCalDeviation();

}  // namespace modTcCal
