#pragma once

class MainWindowLogic;

// Start, Stop, Chiller On, Release and the contact-pressure entry of the main
// window, and the enabling of Start, Stop and the buttons that go with them.
// None of them runs a test step: they set the requests the next tick acts on.
class TestStartStop {
  public:
    explicit TestStartStop(MainWindowLogic& window) : w_(window) {}

    void SonicClickStartBtn_Click();
    void StartButtonHit();
    void SonicClickStopTestBtn_Click();
    void SonicClickChillerOnBtn_Click();
    void SonicClickReleaseBtn_Click();
    void ContactPress_LostFocus();
    // flg 1 forces Start enabled, -1 disabled, 0 enabled when folder and file are
    // entered; reset applies the disabled state even when it is unchanged.
    void StartButtonEnable(short flg, bool reset);
    void StopButtonEnable(bool enable);
    void StopButtSetup();

  private:
    MainWindowLogic& w_;
};
