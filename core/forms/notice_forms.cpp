/*
 * Builds the program core's small notice and prompt windows and registers each runner with the
 * prompt port under its form name. MakeNotice lays out the shared look: a vertical body holding an
 * optional bold heading, optional wrapped text and, always last, a row for buttons. Each runner
 * then inserts its own widgets into the body at fixed indexes ahead of that row, and adds its
 * buttons to the row. Nine runners run a stack dialog modally and return once it closes; the
 * system message and the about box are shown modeless and return the window itself. Help buttons
 * come from NewHelpButton, and URLs open through the opener that InstallDesktopUrlOpener hands to
 * modHelp.
 */
#include "core/forms/notice_forms.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

#include "core/forms/sonic_button.h"
#include "core/globals.h"
#include "core/help.h"
#include "core/notices.h"
#include "core/sound.h"
#include "platform/prompt.h"

namespace {

// Makes a word-wrapped bold label; a colour, when given, is appended to the same style sheet, so
// passing "red" yields "font-weight: bold; color: red;".
QLabel* BoldLabel(const QString& text, QWidget* parent, const char* colour = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QString style = QStringLiteral("font-weight: bold;");
    if (colour) style += QStringLiteral(" color: %1;").arg(QLatin1String(colour));
    label->setStyleSheet(style);
    return label;
}

// The look the system notices share: light blue, bold heading, the text, the buttons.
struct Notice {
    // body is the dialog's top-level layout and buttons is the row added to it last, so a widget
    // inserted at an index up to the row's position lands above the buttons.
    QDialog* dialog;
    QVBoxLayout* body;
    QHBoxLayout* buttons;
};
// Applies the caption and background, then fills the body top-down: the heading at index 0 if it
// is not empty, the text after it if it is not empty, and the button row last. With both empty, as
// the warnings, system message, about and sensor windows pass them, the body holds only the button
// row at index 0, so those runners insert their content from 0.
Notice MakeNotice(QDialog* dialog, const QString& caption, const QString& heading, const QString& text) {
    dialog->setWindowTitle(caption);
    dialog->setStyleSheet(QStringLiteral("QDialog { background-color: #cfe6ff; }"));
    auto* body = new QVBoxLayout(dialog);
    if (!heading.isEmpty()) body->addWidget(BoldLabel(heading, dialog));
    if (!text.isEmpty()) {
        auto* label = new QLabel(text, dialog);
        label->setWordWrap(true);
        body->addWidget(label);
    }
    auto* buttons = new QHBoxLayout;
    body->addLayout(buttons);
    return {dialog, body, buttons};
}

// A notice with one closing button and the help button.
QVariant RunPlainNotice(QWidget* parent, const QString& caption, const QString& heading, const QString& text,
                        const QString& button, int helpContext) {
    // The dialog lives on this stack frame and exec() blocks until the closing button or the close
    // box ends it. The result is always an empty QVariant, whichever way it closed.
    QDialog dialog(parent);
    const Notice n = MakeNotice(&dialog, caption, heading, text);
    auto* close = new SonicButton(button, &dialog);
    // Default, so Enter closes the notice as a click would.
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    n.buttons->addWidget(close);
    n.buttons->addWidget(NewHelpButton(&dialog, helpContext));
    dialog.exec();
    return QVariant();
}

QVariant RunRegionalWarning(QWidget* parent, const QVariantMap&) {
    return RunPlainNotice(
        parent, "Regional Settings Warning", "System Regional Settings are Incorrect.",
        "Orvalis has detected that the Regional Settings on this computer are incorrect. Please "
        "reset the Regional Settings to 'English' (United States) using the Control Panel > "
        "Regional Settings option.",
        "OK", modHelp::kHelpRegionalSettings);
}

QVariant RunVideoModeWarning(QWidget* parent, const QVariantMap&) {
    return RunPlainNotice(
        parent, "Video Mode Alert", "System Video Mode is Insufficient.",
        "Orvalis has detected an incompatible video mode setting.   Reset the vertical "
        "display-resolution to AT LEAST 768 pixels and restart.   900 pixels vertical is the "
        "minimum recommended.",
        "OK", modHelp::kHelpVideoMode);
}

QVariant RunAcrobatPrompt(QWidget* parent, const QVariantMap&) {
    return RunPlainNotice(
        parent, "Adobe Acrobat Install Prompt", "Adobe Acrobat Reader Not Found",
        "Orvalis software requires Adobe Acrobat Reader software for full functionality. This "
        "software was not detected on this computer. Please install Adobe Acrobat Reader from "
        "the Orvalis installation CD, or by downloading the software from the Adobe website.",
        "Close", modHelp::kHelpPdfReader);
}

QVariant RunExcelPrompt(QWidget* parent, const QVariantMap&) {
    return RunPlainNotice(
        parent, "MS Excel Install Prompt", "MS Excel Spreadsheet Not Found",
        "Orvalis software requires MS Excel software for full functionality. This software was "
        "not detected on this computer. Please install Microsoft Excel to obtain full "
        "functionality of Orvalis software.",
        "Close", modHelp::kHelpSpreadsheet);
}

QVariant RunWarnings(QWidget* parent, const QVariantMap&) {
    QDialog dialog(parent);
    const Notice n = MakeNotice(&dialog, "Conduvant Operational Warnings", QString(), QString());
    // Turns the busy pointer off before the window waits for the operator to read and tick.
    prompt().SetBusyPointer(false);
    auto* heading = BoldLabel(QStringLiteral("Operational Warnings"), &dialog, "red");
    // The body starts as just the button row, so the red heading goes to index 0, the eight boxes
    // to 1 through 8, the reminder to 9, the don't-show box to 10, and the buttons end up at 11.
    n.body->insertWidget(0, heading);
    // The heading blinks in its own place: the warnings below never move under the pointer.
    QSizePolicy keepPlace = heading->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    heading->setSizePolicy(keepPlace);
    // blink is parented to the dialog and lives on this stack frame, so it ends when exec()
    // returns. Each 700 ms tick flips the heading's visibility.
    QTimer blink(&dialog);
    QObject::connect(&blink, &QTimer::timeout, heading,
                     [heading] { heading->setVisible(!heading->isVisible()); });
    blink.start(700);
    std::array<QCheckBox*, 8> boxes{};
    for (int i = 0; i < 8; ++i) {
        boxes[size_t(i)] = new QCheckBox(modWarnings::Items()[i], &dialog);
        n.body->insertWidget(i + 1, boxes[size_t(i)]);
    }
    n.body->insertWidget(9, BoldLabel("Read and check each operational warning to continue. (Note: you may "
                                      "disable this warning at any time!)",
                                      &dialog, "red"));
    auto* dontShow = new QCheckBox(QStringLiteral("Don't show this warning again!"), &dialog);
    n.body->insertWidget(10, dontShow);
    auto* next = new SonicButton(QStringLiteral("Continue"), &dialog);
    // modWarnings::Continue receives the eight ticks in display order and the don't-show choice.
    // The dialog accepts only when it returns true; otherwise it stays open. Capturing the locals
    // by reference holds because exec() keeps them alive while clicks can arrive.
    QObject::connect(next, &QPushButton::clicked, &dialog, [&] {
        std::array<bool, 8> ticked{};
        for (size_t i = 0; i < boxes.size(); ++i) ticked[i] = boxes[i]->isChecked();
        if (modWarnings::Continue(ticked, dontShow->isChecked())) dialog.accept();
    });
    n.buttons->addWidget(next);
    n.buttons->addWidget(NewHelpButton(&dialog, modHelp::kHelpWarnings));
    // True only when Continue accepted; the close box rejects, giving false.
    return dialog.exec() == QDialog::Accepted;
}

QVariant RunEnterPassword(QWidget* parent, const QVariantMap&) {
    QDialog dialog(parent);
    const Notice n = MakeNotice(&dialog, "Operation Mode Selection", "Enter Password:", QString());
    auto* box = new QLineEdit(&dialog);
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(15);
    box->setAlignment(Qt::AlignCenter);
    // The heading sits at index 0, so the entry goes in at 1 and its note at 2, just above the
    // buttons.
    n.body->insertWidget(1, box);
    n.body->insertWidget(2, new QLabel(QStringLiteral("(Password required for Full Operation)"), &dialog));
    // Each edit is checked with modOperationMode::EntryHasBlank; an entry it flags is reported in
    // a message box and then cleared.
    QObject::connect(box, &QLineEdit::textChanged, &dialog, [box](const QString& text) {
        if (!modOperationMode::EntryHasBlank(text)) return;
        MsgBox(QStringLiteral("No spaces allowed in Password"), Vb::vbOKOnly, QStringLiteral("0"));
        box->clear();
    });
    // Stays an empty QVariant unless Full Operation is clicked. Limited Operation and the close
    // box both return nothing, while Full Operation returns the entry text, which may be empty.
    QVariant result;
    auto* full = new SonicButton(QStringLiteral("Full Operation"), &dialog);
    auto* limited = new SonicButton(QStringLiteral("Limited Operation"), &dialog);
    QObject::connect(full, &QPushButton::clicked, &dialog, [&] {
        // Both buttons turn the busy pointer on before the window closes; closing by the close box
        // leaves the pointer as it was.
        prompt().SetBusyPointer(true);
        result = box->text();
        dialog.accept();
    });
    QObject::connect(limited, &QPushButton::clicked, &dialog, [&] {
        prompt().SetBusyPointer(true);
        dialog.reject();
    });
    n.buttons->addWidget(full);
    n.buttons->addWidget(limited);
    n.buttons->addWidget(NewHelpButton(&dialog, modHelp::kHelpPassword));
    box->setFocus();
    dialog.exec();
    return result;
}

QVariant RunSystemMessage(QWidget* parent, const QVariantMap& args) {
    // Heap-allocated and deleted on close, because the function returns at once while the window
    // stays up. The caller receives it as a QWidget* and may close it itself.
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const Notice n = MakeNotice(dialog, args.value("caption").toString(), QString(), QString());
    auto* label = BoldLabel(args.value("message").toString(), dialog);
    label->setAlignment(Qt::AlignCenter);
    // One short sentence, read at a glance: on one line, not wrapped into a narrow column.
    label->setWordWrap(false);
    n.body->insertWidget(0, label);
    // It closes itself when its time is up.
    const int ms = args.value("timerMs").toInt();
    // A missing or non-positive timerMs sets no timer, so the window stays until something closes
    // it; timerMs 3000 closes it after three seconds.
    if (ms > 0) QTimer::singleShot(ms, dialog, &QDialog::close);
    dialog->show();
    return QVariant::fromValue<QWidget*>(dialog);
}

QVariant RunGeneralMessage(QWidget* parent, const QVariantMap& args) {
    QDialog dialog(parent);
    // Only Continue ends it (and its sound): no close box.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    const Notice n =
        MakeNotice(&dialog, args.value("title").toString(), QString(), args.value("message").toString());
    // The attention sound repeats until Continue.
    QTimer repeat(&dialog);
    repeat.setInterval(2);
    // The timer is stopped during the PlaySoundFile call and restarted after it, so each next play
    // is scheduled 2 ms after the previous call returns rather than on a fixed beat.
    QObject::connect(&repeat, &QTimer::timeout, &dialog, [&repeat] {
        repeat.stop();
        modSound::PlaySoundFile(QStringLiteral("attention.wav"));
        repeat.start();
    });
    auto* next = new SonicButton(QStringLiteral("Continue"), &dialog);
    QObject::connect(next, &QPushButton::clicked, &dialog, [&] {
        // Stopped before accept so that no further play starts while exec() returns.
        repeat.stop();
        dialog.accept();
    });
    n.buttons->addWidget(next);
    repeat.start();
    dialog.exec();
    return QVariant();
}

QVariant RunAbout(QWidget* parent, const QVariantMap&) {
    // One about box for the run: OK hides it and the next activation shows it again.
    static QPointer<QDialog> about;
    // QPointer turns null if the dialog is ever destroyed, for instance together with its parent;
    // the next call then builds a fresh one.
    if (!about) {
        about = new QDialog(parent);
        const Notice n = MakeNotice(about, "About Conduvant", QString(), QString());
        auto* label = BoldLabel(QString(), about, "red");
        label->setObjectName(QStringLiteral("AboutText"));
        label->setAlignment(Qt::AlignCenter);
        n.body->insertWidget(0, label);
        auto* ok = new SonicButton(QStringLiteral("OK"), about);
        QObject::connect(ok, &QPushButton::clicked, about, &QDialog::hide);
        n.buttons->addWidget(ok);
    }
    // The label is found by its object name and its text is refreshed from AboutText() on every
    // call, so reshowing the box also updates it.
    about->findChild<QLabel*>(QStringLiteral("AboutText"))->setText(AboutText());
    about->show();
    about->raise();
    return QVariant::fromValue<QWidget*>(about);
}

QVariant RunSensorOptions(QWidget* parent, const QVariantMap&) {
    QDialog dialog(parent);
    const Notice n = MakeNotice(&dialog, "Instrument Sensor Options", QString(), QString());
    auto* frame = new QGroupBox(QStringLiteral("Sensor Options"), &dialog);
    auto* frameLayout = new QVBoxLayout(frame);
    auto* moisture = new QCheckBox(QStringLiteral("Moisture Sensor Installed"), frame);
    auto* enclosure = new QCheckBox(QStringLiteral("Enclosure Sensor Installed"), frame);
    auto* coolant = new QCheckBox(QStringLiteral("Coolant Flow Sensor Installed"), frame);
    frameLayout->addWidget(moisture);
    frameLayout->addWidget(enclosure);
    frameLayout->addWidget(coolant);
    frameLayout->addWidget(new QLabel(QStringLiteral("(selections must match the system hardware)"), frame));
    n.body->insertWidget(0, frame);
    // The boxes start from the current system parameters. Only OK writes them back through
    // modSensorOptions::Apply, in the order moisture, enclosure, coolant flow; Cancel and the
    // close box change nothing.
    const modSensorOptions::Ticks ticks = modSensorOptions::FromSysParams();
    moisture->setChecked(ticks.moisture);
    enclosure->setChecked(ticks.enclosure);
    coolant->setChecked(ticks.coolantFlow);
    auto* ok = new SonicButton(QStringLiteral("OK"), &dialog);
    auto* cancel = new SonicButton(QStringLiteral("Cancel"), &dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        modSensorOptions::Apply({moisture->isChecked(), enclosure->isChecked(), coolant->isChecked()});
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    n.buttons->addWidget(ok);
    n.buttons->addWidget(cancel);
    dialog.exec();
    return QVariant();
}

QVariant RunDocumentation(QWidget* parent, const QVariantMap&) {
    QDialog dialog(parent);
    const Notice n = MakeNotice(&dialog, "Manuals, Documentation, and Utilities Viewer",
                                "Conduvant Manuals, Documentation and Utilities", QString());
    auto* list = new QListWidget(&dialog);
    // Sorting is on before the items go in, so row 0 is the alphabetically first entry, not the
    // first one ManualEntries returned. An empty list selects nothing.
    list->setSortingEnabled(true);
    list->addItems(modHelp::ManualEntries());
    if (list->count() > 0) list->setCurrentRow(0);
    n.body->insertWidget(1, list);
    auto* select = new SonicButton(QStringLiteral("Select"), &dialog);
    auto* close = new SonicButton(QStringLiteral("Close"), &dialog);
    // When gbPdfReader is false, the list and Select are disabled; Close and help still work.
    list->setEnabled(gbPdfReader);
    select->setEnabled(gbPdfReader);
    QObject::connect(select, &QPushButton::clicked, &dialog, [list] {
        const QListWidgetItem* item = list->currentItem();
        // No current item, or an empty path from ManualPath, ends the click silently; only a
        // failed open is reported.
        const QString path = item ? modHelp::ManualPath(item->text()) : QString();
        if (path.isEmpty()) return;
        if (!modHelp::OpenUrl(QUrl::fromLocalFile(path)))
            MsgBox("The document could not be opened: " + path, Vb::vbExclamation, "Manuals");
    });
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    n.buttons->addWidget(select);
    n.buttons->addWidget(close);
    n.buttons->addWidget(NewHelpButton(&dialog, modHelp::kHelpManuals));
    dialog.exec();
    return QVariant();
}

}  // namespace

// The click is connected with parent as its context, so it is dropped along with the parent. It
// shows help for the context fixed when the button was made.
QPushButton* NewHelpButton(QWidget* parent, int context) {
    QPushButton* button = SonicButton::Help(parent);
    QObject::connect(button, &QPushButton::clicked, parent, [context] { modHelp::ShowHelp(context); });
    return button;
}

void InstallDesktopUrlOpener() {
    // After this, modHelp's URL opening, such as the manuals' Select, goes through
    // QDesktopServices and reports its bool success.
    modHelp::SetUrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

// Maps each form name to its runner; the prompt port runs the runner registered under a name when
// that form is shown, as ShowForm does in the update forms.
void RegisterNoticeForms() {
    RegisterForm(QStringLiteral("frmSystemRegionalSettingsWarning"), &RunRegionalWarning);
    RegisterForm(QStringLiteral("frmSystemVideoModeWarning"), &RunVideoModeWarning);
    RegisterForm(QStringLiteral("frmSystemAcrobatInstallPrompt"), &RunAcrobatPrompt);
    RegisterForm(QStringLiteral("frmSystemExcelInstallPrompt"), &RunExcelPrompt);
    RegisterForm(QStringLiteral("frmSystemWarnings"), &RunWarnings);
    RegisterForm(QStringLiteral("frmEnterPassword"), &RunEnterPassword);
    RegisterForm(QStringLiteral("frmSystemMessage"), &RunSystemMessage);
    RegisterForm(QStringLiteral("frmGeneralMessage"), &RunGeneralMessage);
    RegisterForm(QStringLiteral("frmAbout"), &RunAbout);
    RegisterForm(QStringLiteral("frmSensorOptions"), &RunSensorOptions);
    RegisterForm(QStringLiteral("frmSystemDocumentation"), &RunDocumentation);
}
