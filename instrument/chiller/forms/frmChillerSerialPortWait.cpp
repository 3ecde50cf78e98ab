/*
 * Shows and hides one modeless notice during the port search. Run keeps the instance in a static
 * QPointer, which turns null if the dialog is deleted, so the next show builds a new one.
 */
#include "instrument/chiller/forms/frmChillerSerialPortWait.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

frmChillerSerialPortWait::frmChillerSerialPortWait(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Chiller Communications Setup"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    auto* text = new QLabel(QStringLiteral("Establishing chiller serial communication links...") +
                                QString(39, ' ') + QStringLiteral("... please wait ..."),
                            this);
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
}

QVariant frmChillerSerialPortWait::Run(QWidget* parent, const QVariantMap& args) {
    static QPointer<frmChillerSerialPortWait> notice;
    // Hiding before any show does nothing. The notice is only hidden, not deleted, and is reused
    // on the next show.
    if (!args.value(QStringLiteral("Visible")).toBool()) {
        if (notice) notice->hide();
        return QVariant();
    }
    if (!notice) notice = new frmChillerSerialPortWait(parent);
    // raise keeps it above the window that started the search.
    notice->show();
    notice->raise();
    return QVariant();
}
