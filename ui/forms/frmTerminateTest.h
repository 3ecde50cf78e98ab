#pragma once
// The termination dialog "frmTerminateTest": modeless and on top, without a close box.
// Its texts and what Yes and No decide are TerminationDialog's; the window shows them
// and passes its buttons on. In test mode its texts change only as the tick changes what Yes
// does, never as the window is activated, and Yes means what it showed when pressed; it
// closes when the test it was asked about has ended.
#include <QDialog>
#include <QVariantMap>

class QLabel;
class SonicButton;

class frmTerminateTest : public QDialog {
    Q_OBJECT
  public:
    explicit frmTerminateTest(QWidget* parent = nullptr);

    // The focus on No, at every activation; the texts stay as they are.
    void Form_Activate();

    // The prompt port's runner: shows the one dialog (or brings it forward) and hands
    // back the window. Returns at once.
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    // The tick changed what Yes does: the dialog showing says so, once the clicks given during
    // the tick have reached it (or closes, the test it was asked about having ended).
    static void OfferChanged();

    QLabel* LabelQuery;
    QLabel* lblSaveOrNot[2];
    SonicButton* SonicClickYesBtn;
    SonicButton* SonicClickNoBtn;

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}  // Escape does not answer

  private:
    void SonicClickYesBtn_Click();
    void SonicClickNoBtn_Click();
    void Unload();
    // The texts of the mode in force (exit or test), as they stand.
    void ShowTexts();
    bool unloading_ = false;
};

// Registers the dialog with the prompt port under its name.
void RegisterTerminateTestForm();
