#pragma once
// The calibrator test utility (frmTcCalTest): the operator finds the thermocouple
// calibrator of the chosen type on the serial ports and sends it a temperature. Its
// status box is also where the calibrator search reports each port it tries. The
// window shows Controls() and forwards its events here.
#include <QString>
#include <functional>

class CalibratorTestUtility {
  public:
    // The up-down's value when the window opens, its range and its step.
    static constexpr int kInitial = 10;
    static constexpr int kLowest = 10;
    static constexpr int kHighest = 100;
    static constexpr int kStep = 5;
    struct Controls {
        QString status;                  // TextStatus
        QString temperatureText = "10";  // TempComd
        int upDownValue = kInitial;      // UpDnTemp: kLowest to kHighest in steps of kStep
        bool sendEnabled = false;
        bool closed = false;
    };
    const Controls& controls() const { return c_; }
    std::function<void()> onChanged;
    short TcCommPortNum = 0;  // the port found, 0 when none

    void Form_Activate();
    void SonicClickFindTCCalibratorBtn_Click();
    void SonicClickSendTempBtn_Click(const QString& temperatureText);
    void SonicClickExitBtn_Click();
    // The up-down is bound to the entry box: its arrows step the box's own value, and
    // a value typed into the box is where the arrows step from.
    void UpDnTemp_Change(int value);
    void TempComd_Change(const QString& text);
    // The search's progress and result texts.
    void WriteTcCalTextMsg(const QString& text);
    // The whole degrees a text sends: its leading number rounded half to even, 0 without one.
    static int TemperatureOf(const QString& text);

  private:
    void OpenCommPort();
    void Changed();
    Controls c_;
};

// The utility the search reports to: the open window's, else a hidden one.
CalibratorTestUtility& TheCalibratorTestUtility();
