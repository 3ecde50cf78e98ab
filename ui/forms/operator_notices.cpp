/*
 * Builds the operator's modal notice dialogs and registers each one under a form name with the
 * prompt port. Each runner creates a Notice on the stack, adds text labels and buttons, connects
 * the buttons to accept or reject, and calls Run. Run appends the button row under the body and
 * blocks in exec until the dialog closes. The Notice and its widgets live until the runner
 * returns, so a runner can read checkboxes or captured flags after Run and return them as its
 * QVariant result. Runners with nothing to report return an empty QVariant.
 */
#include "ui/forms/operator_notices.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/help.h"
#include "instrument/daq/das_calls.h"
#include "platform/prompt.h"
#include "ui/operator_notices.h"

namespace {

// Style-sheet colours for warning headings and verdicts.
const char* kRed = "#FF0000";
const char* kDarkRed = "#800000";

// A notice window: fixed size, no close box; topmost where it must not hide.
struct Notice {
    // The flags leave only a title bar with no close box, so the dialog ends through its buttons
    // or Escape.
    explicit Notice(QWidget* parent, const QString& caption, bool topmost = false) : dialog(parent) {
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (topmost) flags |= Qt::WindowStaysOnTopHint;
        dialog.setWindowFlags(flags);
        dialog.setWindowTitle(caption);
        body = new QVBoxLayout(&dialog);
        // Fixed size: the dialog takes its layout's size hint and cannot be resized.
        body->setSizeConstraint(QLayout::SetFixedSize);
        body->setSpacing(10);
        // The button row is created now but added to the body only in Run, so it ends up below
        // everything added before then.
        buttons = new QHBoxLayout;
    }

    // Adds a word-wrapped label at most 460 pixels wide, with CRLF turned into LF. A scale other
    // than 1 multiplies the point size, or the pixel size for a font set in pixels, so 9 pt at 1.4
    // becomes 12.6 pt.
    QLabel* Text(const QString& text, const char* colour = nullptr, bool bold = false, double scale = 1.0) {
        auto* label =
            new QLabel(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), &dialog);
        label->setWordWrap(true);
        label->setMaximumWidth(460);
        QString style;
        if (colour) style += QStringLiteral("color: %1;").arg(QLatin1String(colour));
        if (bold) style += QStringLiteral("font-weight: bold;");
        label->setStyleSheet(style);
        if (scale != 1.0) {
            QFont f = label->font();
            if (f.pointSizeF() > 0)
                f.setPointSizeF(f.pointSizeF() * scale);
            else
                f.setPixelSize(qRound(f.pixelSize() * scale));
            label->setFont(f);
        }
        body->addWidget(label);
        return label;
    }

    // A tint gives the button a bold, bordered style with black text on that background; without a
    // tint it keeps the default look.
    SonicButton* Button(const QString& caption, const char* tint = nullptr) {
        auto* button = new SonicButton(caption, &dialog);
        if (tint)
            button->setStyleSheet(
                QStringLiteral("QPushButton { color: #000000; font-weight: bold; border: 1px solid "
                               "#404040; border-radius: 4px; padding: 4px 12px; background: %1; }")
                    .arg(QLatin1String(tint)));
        buttons->addWidget(button);
        return button;
    }

    // Shows the help topic without closing the notice.
    void HelpButton(int context, const QString& toolTip = QString()) {
        SonicButton* help = SonicButton::Help(&dialog);
        help->setToolTip(toolTip);
        QObject::connect(help, &QPushButton::clicked, &dialog, [context] { modHelp::ShowHelp(context); });
        buttons->addWidget(help);
    }

    // Shows it modally; closing it any way ends the notice.
    int Run() {
        body->addLayout(buttons);
        // Returns QDialog::Accepted or Rejected; Escape rejects.
        return dialog.exec();
    }

    QDialog dialog;
    QVBoxLayout* body;
    QHBoxLayout* buttons;
};

// A notice whose only button closes it.
QVariant RunOk(Notice& n, const QString& caption = QStringLiteral("OK")) {
    SonicButton* ok = n.Button(caption);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &n.dialog, &QDialog::accept);
    n.Run();
    return QVariant();
}

QVariant RunSleeveReplace(QWidget* parent, const QVariantMap&) {
    Notice n(parent, QStringLiteral("Insulating Sleeve Replacement Needed"), true);
    n.Text(
        "The insulating sleeve on this tester is currently due for replacement.  The insulating quality of "
        "the "
        "sleeve degrades over time leading to increasing uncontrolled error in the test data.    It is also "
        "recommended that the coolant filter be replaced at this time.          The replacement interval "
        "(100 "
        "test-hours) is monitored by Orvalis  Replacement sleeves and filters are available from Brenmark.");
    // Set only by the reset button, so Remind me later and Escape both return false.
    bool replaced = false;
    SonicButton* reset =
        n.Button(QStringLiteral("The sleeve has been replaced. Reset replacement interval."), "#00C000");
    SonicButton* later = n.Button(QStringLiteral("Remind me later"), "#FFFF00");
    QObject::connect(reset, &QPushButton::clicked, &n.dialog, [&] {
        replaced = true;
        n.dialog.accept();
    });
    QObject::connect(later, &QPushButton::clicked, &n.dialog, &QDialog::reject);
    n.HelpButton(modHelp::kHelpThickness, QStringLiteral("Thickness Measurement Help"));
    n.Run();
    return replaced;
}

QVariant RunSampleAreaWarning(QWidget* parent, const QVariantMap&) {
    Notice n(parent, QStringLiteral("Reduced Sample Area Warning"), true);
    n.Text(QStringLiteral("Warning"), kRed, true, 1.4);
    n.Text(
        "The Sample Area Selection is currently NOT set to the normal recommended diameter of 1.30 inches "
        "(3.30 "
        "cm).  Operation with this existing setting will result in data with reduced accuracy.");
    // Each button with its verdict above it.
    auto* columns = new QHBoxLayout;
    bool replace = false;
    const struct {
        const char* verdict;
        const char* colour;
        const char* caption;
        const char* tint;
        bool replaces;
    } choices[] = {
        {"Not Recommended", kRed, "Continue with existing Sample Area Setting", "#FFFF00", false},
        {"Recommended", nullptr, "Replace Sample Area Setting with Normal Value", "#00C000", true}};
    for (const auto& c : choices) {
        auto* column = new QVBoxLayout;
        auto* verdict = new QLabel(QString::fromLatin1(c.verdict), &n.dialog);
        verdict->setAlignment(Qt::AlignCenter);
        if (c.colour) verdict->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(c.colour)));
        column->addWidget(verdict);
        SonicButton* button = n.Button(QString::fromLatin1(c.caption), c.tint);
        // Created through Button for its tinted style, then moved out of the button row into its
        // verdict column.
        n.buttons->removeWidget(button);
        column->addWidget(button);
        columns->addLayout(column);
        // Each button stores its own verdict before accepting, so the result is true only for the
        // replace choice; Escape leaves it false.
        QObject::connect(button, &QPushButton::clicked, &n.dialog, [&replace, &n, r = c.replaces] {
            replace = r;
            n.dialog.accept();
        });
    }
    n.body->addLayout(columns);
    n.HelpButton(modHelp::kHelpThickness, QStringLiteral("Thickness Measurement Help"));
    // Pushes the help button to the right of its row.
    n.buttons->insertStretch(0);
    n.Run();
    return replace;
}

QVariant RunLowerCollar(QWidget* parent, const QVariantMap&) {
    Notice n(parent, QStringLiteral("Insulating Collar Alert"));
    n.Text(QStringLiteral("Lower the Insulating Collar on the Test Head now."), nullptr, true);
    n.Text(QStringLiteral("Test will start when Continue is hit."));
    // The checkbox is still alive after exec because the dialog is still in scope, so its state is
    // read once the dialog closes, however it closed.
    auto* skip = new QCheckBox(QStringLiteral("Do not show this again in this session"), &n.dialog);
    n.body->addWidget(skip);
    SonicButton* next = n.Button(QStringLiteral("Continue"));
    next->setDefault(true);
    QObject::connect(next, &QPushButton::clicked, &n.dialog, &QDialog::accept);
    n.Run();
    // The caller keeps the choice for the run.
    return skip->isChecked();
}

QVariant RunChillerManualWarning(QWidget* parent, const QVariantMap&) {
    Notice n(parent, QStringLiteral("Chiller Control Error"));
    n.Text(QStringLiteral("Chiller Control Warning"), kDarkRed, true, 1.2);
    n.Text(
        "Manual Chiller Control is NOT recommended for best  performance.  Use Serial Chiller Control for "
        "improved accuracy and test duration. Consult section 3.4  in the Operators Manual,  \"Chiller "
        "Serial "
        "Control Installation\" for the simple step-by-step procecdure.");
    return RunOk(n);
}

QVariant RunAirPressError(QWidget* parent, const QVariantMap& args) {
    Notice n(parent, QStringLiteral("Insufficient Air-Pressure Supply Error"));
    // The busy pointer is turned off before the dialog waits for the operator.
    prompt().SetBusyPointer(false);
    n.Text(QStringLiteral("Compressed Air Supply is Insufficient"), nullptr, true, 1.4);
    n.Text(QStringLiteral("The Conduvant requires at least 90 psi (600 kPA) Supply"));
    auto* frame = new QGroupBox(QStringLiteral("Low Output Pressure:"), &n.dialog);
    auto* frameLayout = new QVBoxLayout(frame);
    // Lab details come from the LabInfo argument and are empty if it is not given; the object name
    // lets the label be found by name.
    auto* info = new QLabel(args.value(QStringLiteral("LabInfo")).toString().replace("\r\n", "\n"), frame);
    info->setObjectName(QStringLiteral("LabInfo"));
    frameLayout->addWidget(info);
    n.body->addWidget(frame);
    n.Text(QStringLiteral("Correct air pressure supply problem.  Testing has been terminated."));
    return RunOk(n, QStringLiteral("Continue"));
}

QVariant RunMoistureDetected(QWidget* parent, const QVariantMap&) {
    Notice n(parent, QStringLiteral("Moisture Detection Shutdown"));
    n.Text(QStringLiteral("Warning:  Moisture Inside Conduvant"), kRed, true, 1.2);
    n.Text(
        "Orvalis has detected moisture inside the Conduvant.  This indicates a coolant leak or condensation "
        "from the ambient air.  This tester is inoperative until this problem is resolved.  Contact Brenmark "
        "for "
        "more information.");
    n.HelpButton(modHelp::kHelpMoisture);
    n.buttons->insertStretch(0);
    return RunOk(n);
}

// The older models' dialog (its caller passes MessType): OK closes it only once the door
// is latched; Abort, or closing it any other way, counts as Abort (the result is True).
QVariant RunOlderEnclosureLock(QWidget* parent, int messType) {
    Notice n(parent, QStringLiteral("Enclosure Door Error Status"));
    n.Text(QStringLiteral("Enclosure Door Knobs Are Not Latched"), kDarkRed, true, 1.2);
    n.Text((messType != 0
                ? QStringLiteral("A test cannot be started with the enclosure door unlatched.")
                : QStringLiteral("The enclosure door cannot be unlocked when the door is unlatched.")) +
           QStringLiteral("\r\nClose the door and rotate both latching knobs to secure the door.\r\n\r\n"
                          "Hit 'OK' to continue"));
    n.buttons->insertStretch(0);
    SonicButton* ok = n.Button(QStringLiteral("OK"));
    ok->setDefault(true);
    // Example: with messType 1 and the knobs unlatched, OK does nothing. Once the knobs are
    // latched, OK sets the lock on, accepts, and the runner returns false. With messType 0 the
    // lock is set off instead.
    QObject::connect(ok, &QPushButton::clicked, &n.dialog, [&n, messType] {
        if (!modDasCalls::EnclosureLatched()) return;
        modDasCalls::SetEnclosureLock(messType != 0);
        n.dialog.accept();
    });
    // Abort exists only when messType is non-zero; with messType 0, Escape is the only way out
    // other than a latched OK.
    if (messType != 0) {
        SonicButton* abort = n.Button(QStringLiteral("Abort"));
        QObject::connect(abort, &QPushButton::clicked, &n.dialog, &QDialog::reject);
    }
    return n.Run() != QDialog::Accepted;
}

QVariant RunEnclosureLock(QWidget* parent, const QVariantMap& args) {
    // The presence of MessType, whatever its value, selects the older dialog.
    if (args.contains(QStringLiteral("MessType")))
        return RunOlderEnclosureLock(parent, args.value(QStringLiteral("MessType")).toInt());
    Notice n(parent, QStringLiteral("Enclosure Door Error Status"));
    n.Text(QStringLiteral("Enclosure Door Knobs Are Not Latched"), kDarkRed, true, 1.2);
    n.Text(
        "Testing cannot proceed with the enclosure door unlatched.  Close the door and rotate both latching "
        "knobs.");
    return RunOk(n);
}

QVariant RunCoolantError(QWidget* parent, const QVariantMap& args) {
    Notice n(parent, QStringLiteral("Insufficient Coolant Error"));
    n.Text(QStringLiteral("Coolant Flow Problem Detected"), kDarkRed, true, 1.2);
    // The message is chosen from ErrCode, which reads as 0 when absent; the label is named lbMsg
    // so it can be found by name.
    n.Text(modNotices::CoolantErrorMessage(args.value(QStringLiteral("ErrCode")).toInt()))
        ->setObjectName(QStringLiteral("lbMsg"));
    return RunOk(n);
}

QVariant RunDemoModeWarning(QWidget* parent, const QVariantMap&) {
    Notice n(parent, QStringLiteral("Demo Mode Alert"));
    n.Text(QStringLiteral("Conduvant USB-Link Not Detected"), kRed, true, 1.2);
    // The steps are joined with LF into one label.
    n.Text(QStringList{QStringLiteral(" To resolve this issue:"), QStringLiteral("1) hit OK button"),
                       QStringLiteral("2) check PC-to-Conduvant USB cable"),
                       QStringLiteral("3) run InstaCal to assign the USB port"),
                       QStringLiteral("4) run Orvalis ")}
               .join('\n'));
    n.HelpButton(modHelp::kHelpDemoMode);
    n.buttons->insertStretch(0);
    return RunOk(n);
}

}  // namespace

// Each form name maps to its runner; the prompt port calls the runner by name with its arguments.
void RegisterOperatorNotices() {
    RegisterForm(QStringLiteral("frmSleeveReplace"), &RunSleeveReplace);
    RegisterForm(QStringLiteral("frmSampleAreaWarning"), &RunSampleAreaWarning);
    RegisterForm(QStringLiteral("frmLowerCollar"), &RunLowerCollar);
    RegisterForm(QStringLiteral("frmChillerManualWarning"), &RunChillerManualWarning);
    RegisterForm(QStringLiteral("frmAirPressError"), &RunAirPressError);
    RegisterForm(QStringLiteral("frmMoistureDetected"), &RunMoistureDetected);
    RegisterForm(QStringLiteral("frmEnclosureLock"), &RunEnclosureLock);
    RegisterForm(QStringLiteral("frmCoolantError"), &RunCoolantError);
    RegisterForm(QStringLiteral("frmSystemDemoModeWarning"), &RunDemoModeWarning);
}
