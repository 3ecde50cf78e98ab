#pragma once
// "Orvalis - Data File Storage Options": the four remote data stores.
#include <QDialog>
#include <QVariantMap>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace modBrowseForFolder {
// The desktop's folder picker opened on initialFolder; the chosen folder, or "" when
// the operator cancels.
QString BrowseForFolder(const QString& title, const QString& initialFolder);
// Tests put a scripted picker in place; an empty one restores the desktop's.
using FolderPicker = std::function<QString(const QString& title, const QString& initialFolder)>;
void SetFolderPicker(FolderPicker picker);
}  // namespace modBrowseForFolder

class frmDataStorageOptions : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kRows = 4;

    explicit frmDataStorageOptions(QWidget* parent = nullptr);

    // Fills the rows from the store list and sets which controls may be used.
    void Activate();

    // The prompt port's runner: shown modally; no result.
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    std::array<QLabel*, kRows> Label{};
    std::array<QLineEdit*, kRows> DataPathTxt{};
    std::array<QPushButton*, kRows> SonicClickBrowseBtn{};
    std::array<QPushButton*, kRows> SonicClickClearBtn{};
    QPushButton* SonicClickOKBtn = nullptr;
    QPushButton* SonicClickCancelBtn = nullptr;
    QPushButton* SonicClickHelpBtn = nullptr;

  private:
    void Browse_Click(int row);
    void Clear_Click(int row);
    void OK_Click();
    void SetRowUsed(int row, bool used);
};

void RegisterDataStorageOptionsForm();
