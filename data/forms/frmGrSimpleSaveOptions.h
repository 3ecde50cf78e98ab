#pragma once
// "Graph Save Options": the chart picture's file name, its format and whether it is
// drawn on a white background.
#include <QDialog>
#include <QVariantMap>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QPushButton;

class frmGrSimpleSaveOptions : public QDialog {
    Q_OBJECT
  public:
    explicit frmGrSimpleSaveOptions(QWidget* parent = nullptr);

    // The prompt port's runner: modal, args "Filename" and "UseNegImage"; the result
    // holds "Canceled", "ImgType" (0 BMP, 1 JPEG, 2 PNG), "UseNegImage" and "Filename".
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    // JPEG is chosen at every opening; the name shows wholly selected.
    void Open(const QString& fileName, bool useNegImage);
    QVariantMap Result() const;

    QLineEdit* txtBoxFileName = nullptr;
    QRadioButton* optImgType[3] = {};
    QCheckBox* chkBoxNegativeImage = nullptr;
    QPushButton* SonicClickOKBtn = nullptr;
    QPushButton* SonicClickCancelSmlBtn = nullptr;

  private:
    void SonicClickOKBtn_Click();
    bool canceled_ = true;
};
