#pragma once
// What the chiller test utility (frmChillerTest) does: the operator finds a serial
// chiller, switches it on and off, sends it a set point and reads its temperature.
// The window shows Controls() and forwards its events here; every change is
// announced through onChanged so the window can repaint, also during the waits of a
// search or an exchange.
#include <QString>
#include <functional>

class ChillerTestUtility {
  public:
    // The state of the window's controls.
    struct Controls {
        QString actionCaption =
            QStringLiteral("Find Chiller");  // "Find Chiller", "Chiller ON", "Chiller OFF"
        bool actionEnabled = true;
        bool exitEnabled = true;
        bool setPointControlsEnabled = false;  // row labels, the two fields, unit label, up-down
        bool readEnabled = false;
        bool sendEnabled = false;
        QString setPointText = QStringLiteral("18");     // TextSetpointFld
        QString chillerTempText = QStringLiteral("--");  // TextChillerTempFld
        QString status;                                  // TextStatus
        int setPointMin = 10;                            // range of the up-down: the found model's limits
        int setPointMax = 40;
        bool closed = false;  // Exit has run; the window unloads
    };

    ChillerTestUtility() = default;
    ~ChillerTestUtility();
    ChillerTestUtility(const ChillerTestUtility&) = delete;
    ChillerTestUtility& operator=(const ChillerTestUtility&) = delete;

    const Controls& controls() const { return c_; }
    std::function<void()> onChanged;

    void Form_Activate();
    // 0 set-point and temperature controls off; 1 action and Exit off; 2 action and Exit
    // on; 3 set-point and temperature controls on; anything else nothing.
    void EnableDisableItems(short state);
    void EnableActionButtons(bool enabled);
    void EnableSetPointControls(bool enabled);
    // which True: the Read button; False: the Send button.
    void EnableReadSendButton(bool which, bool enabled);

    void SonicClickChillerActionBtn_Click();
    void SonicClickReadBtn_Click();
    void SonicClickSendBtn_Click();
    void SonicClickExitBtn_Click();
    void UpDownSetpoint_Change(int value);

  private:
    void Changed();
    void SetStatus(const QString& text);
    void FindChiller();
    void SwitchFromCaption(bool on);
    // Steps each program defines (instrument/chiller/chiller_test_utility_mc.cpp,
    // older/chiller_setpoint_older.cpp): what the utility records of the control mode
    // after a search and on Exit, what Exit leaves the chiller doing, and the status
    // line when the set-point controls are reset.
    void StoreControlMode();
    void LeaveChiller();
    void ResetStatusWithSetPoint();

    Controls c_;
    bool open_ = false;  // activated and not left by Exit
};
