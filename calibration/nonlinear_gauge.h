#pragma once
// The nonlinear gauge table (frmNonLinLVDTCal): the operator puts reference samples of
// known thickness between the test surfaces and enters each thickness while the window
// shows the gauge reading; Finish stores reference minus reading by ascending reading
// in gLdtTable (LDTpts points) and writes the system parameter file. The readings are
// taken without the correction of the table in force, and the table is built in inch
// only. The window shows Controls() and forwards its events here.
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "sequencer/start_gate.h"

class NonlinearGaugeTable {
  public:
    static constexpr int kMaxPoints = 11;
    static constexpr int kMinPoints = 4;
    static constexpr float kLowest = -0.002f;  // inch
    static constexpr float kHighest = 0.36f;
    static constexpr float kAgreement = 0.01f;  // inch an entry may lie from the reading

    struct Controls {
        QString entryText;                        // txtEnteredThickness
        QString readingText;                      // txtGaugeReading
        float reading = 0;                        // inch, as readingText shows it
        QString countText = QStringLiteral("0");  // NumPts
        bool countRed = true;
        bool closed = false;
    };
    const Controls& controls() const { return c_; }
    int points() const { return count_; }
    std::function<void()> onChanged;

    // First show: starts afresh at 50 psi with acquisition running; in metric units the
    // operator is told and the window closes at once.
    void Form_Activate();
    // The tick's live reading.
    void ShowReading();
    // Next: the entry against the reading the window showed when it was given (the latest
    // reading when none is named).
    void cmdBtnNext_Click(const QString& entry, std::optional<float> shownReading = std::nullopt);
    void btnEnd_Click();
    // The close box: the table closes without storing the points taken; the acquisition stops
    // as at Finish.
    void Abandon();

  private:
    void Changed();
    void Close();
    Controls c_;
    // From its first activation to its closing the table owns the instrument: it commands the
    // contact pressure and reads the gauge without the table's correction.
    std::optional<modUtils::InstrumentOwner> owner_;
    std::array<float, kMaxPoints> ref_{};
    std::array<float, kMaxPoints> reading_{};
    int count_ = 0;
    bool activated_ = false;
};

// The open window's table, for the tick's reading (nullptr when none is open).
NonlinearGaugeTable* OpenNonlinearGaugeTable();
void SetOpenNonlinearGaugeTable(NonlinearGaugeTable* table);
