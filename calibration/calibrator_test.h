#pragma once
// The calibrator test utility (frmTcCalTest): the operator finds the thermocouple
// calibrator of the chosen type on the serial ports and sends it a temperature. Its
// status box is also where the calibrator search reports each port it tries. The
// window shows Controls() and forwards its events here.
#include <QString>
#include <functional>

class CalibratorTestUtility {
  public:
    struct Controls {
        QString status;                  // TextStatus
        QString temperatureText = "10";  // TempComd
        int upDownValue = 10;            // UpDnTemp: 10 to 100 in steps of 5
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
    void UpDnTemp_Change(int value);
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
