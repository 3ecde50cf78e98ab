/*
 * Builds the modal kit selection dialog with four exclusive radio buttons, one for each kit index
 * from 0 to 3. Each show loads the current kit from gPressKit into both the opening and the
 * selected index. Clicks change only the selection, and OK hands both indices to PressureRange::Ok
 * before accepting. Every way of closing goes through done, which calls PressureRange::Closing.
 */
#include "sequencer/forms/frmPressureRange.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/globals.h"
#include "core/help.h"
#include "sequencer/summary_windows.h"

frmPressureRange::frmPressureRange(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Contact Pressure Range Selection"));
    setModal(true);

    kits_ = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(this);
    for (int kit = 0; kit < 4; ++kit) {
        // Sized for the longer of the two captions, so the window fits either unit system.
        auto* button = new QRadioButton(PressureRange::KitCaption(kit, false), this);
        button->setMinimumWidth(button->sizeHint().width());
        KitBtn[size_t(kit)] = button;
        // The button's id in the group is its kit index, so idClicked reports the kit directly.
        kits_->addButton(button, kit);
        layout->addWidget(button);
    }
    auto* note = new QLabel(
        QStringLiteral("NOTE: Installed kit hardware must match the pressure  range selected."), this);
    note->setWordWrap(true);
    layout->addSpacing(6);
    layout->addWidget(note);

    SonicClickOKBtn = new SonicButton(QStringLiteral("OK"), this);
    SonicClickOKBtn->setDefault(true);
    SonicClickOKBtn->setMinimumWidth(90);
    SonicClickHelpBtn = SonicButton::Help(this);
    SonicClickHelpBtn->setFixedWidth(40);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SonicClickOKBtn);
    buttons->addStretch();
    buttons->addWidget(SonicClickHelpBtn);
    layout->addLayout(buttons);

    connect(kits_, &QButtonGroup::idClicked, this,
            [this](int kit) { selectedKit_ = static_cast<short>(kit); });
    connect(SonicClickOKBtn, &QPushButton::clicked, this, [this] {
        PressureRange::Ok(openingKit_, selectedKit_);
        accept();
    });
    connect(SonicClickHelpBtn, &QPushButton::clicked, this,
            [] { modHelp::ShowHelp(modHelp::kHelpPressureRange); });
    setFixedSize(sizeHint());
}

void frmPressureRange::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Both indices start equal, so OK without a click passes the same kit twice.
    openingKit_ = selectedKit_ = gPressKit;
    // A gPressKit outside 0 to 3 leaves no button checked, while both indices still carry that
    // value.
    if (gPressKit >= 0 && gPressKit <= 3) KitBtn[size_t(gPressKit)]->setChecked(true);
    // Captions are refreshed on each show in the current unit system; the widths were set in the
    // constructor from the captions built with false.
    for (int kit = 0; kit < 4; ++kit)
        KitBtn[size_t(kit)]->setText(PressureRange::KitCaption(kit, gbEnglishUnits));
}

// Closing runs before the base done, for OK and for Escape alike.
void frmPressureRange::done(int result) {
    PressureRange::Closing();
    QDialog::done(result);
}

QVariant frmPressureRange::Run(QWidget* parent, const QVariantMap&) {
    frmPressureRange form(parent);
    form.exec();
    return QVariant();
}
