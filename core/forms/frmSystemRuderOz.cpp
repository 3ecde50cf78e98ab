/*
 * Shows a separate, non-modal window with a read-only diagnostic text and Close and Help buttons.
 * Run keeps at most one such window through a QPointer. Each call refreshes the window's text and
 * the Close button's state, and shows the window if it is hidden. Because the window deletes
 * itself on close, the QPointer turns null and the next Run builds a fresh window.
 */
#include "core/forms/frmSystemRuderOz.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/help.h"
#include "core/main_window.h"
#include "platform/prompt.h"

frmSystemRuderOz::frmSystemRuderOz(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("RuderOz Diagnostics"));
    // The window is deleted on close, which nulls the QPointer in Run.
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 = new QLabel(QStringLiteral("Conduvant Diagnostic Data File Creation"), this);
    QFont heading = Label1->font();
    heading.setBold(true);
    Label1->setFont(heading);
    Label1->setAlignment(Qt::AlignCenter);
    Text1 = new QPlainTextEdit(this);
    Text1->setReadOnly(true);
    Text1->setMinimumSize(460, 220);
    SonicClickCloseBtn = new SonicButton(QStringLiteral("Close"), this);
    SonicClickHelpBtn = SonicButton::Help(this);
    SonicClickHelpBtn->setFixedWidth(32);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SonicClickCloseBtn);
    buttons->addWidget(SonicClickHelpBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Text1);
    layout->addLayout(buttons);

    connect(SonicClickCloseBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(SonicClickHelpBtn, &QPushButton::clicked, this, [] { modHelp::ShowHelp(modHelp::kHelpRuderOz); });
}

void frmSystemRuderOz::SetTexts(const QVariantMap& args) {
    QString text = args.value(QStringLiteral("Text1")).toString();
    // Each CRLF pair becomes a single newline before the text is shown.
    Text1->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // A missing "CloseEnabled" key reads as false, which leaves Close disabled so the window stays
    // up until a later call enables it.
    SonicClickCloseBtn->setEnabled(args.value(QStringLiteral("CloseEnabled")).toBool());
}

QVariant frmSystemRuderOz::Run(QWidget*, const QVariantMap& args) {
    // Without an owner, so it stays while the main window is used; Close unloads it.
    static QPointer<frmSystemRuderOz> window;
    // The parent argument is ignored: the window has no owner, so it is not tied to the main
    // window.
    if (!window) window = new frmSystemRuderOz;
    window->SetTexts(args);
    // A window that is already visible is only brought to the front; its text was already replaced
    // above.
    if (!window->isVisible()) window->show();
    window->raise();
    return QVariant();
}

void RegisterSystemRuderOzForm() { RegisterForm(QStringLiteral("frmSystemRuderOz"), &frmSystemRuderOz::Run); }
