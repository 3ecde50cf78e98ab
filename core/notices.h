#pragma once
// What the start-up notices and the operation-mode choice decide, apart from their
// windows (core/forms/notice_forms.h): the regional-settings check, the operational
// warnings' acknowledgement, the password, the sensor options and the about text.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

namespace modGetLocalInfo {
// True when the monetary decimal separator of the user's locale is ".". A locale
// without one (C, POSIX) writes money as plain numbers and passes.
bool RegionalSettingsOk();
// The rule itself, on a separator as the locale gives it.
bool MonetaryDecimalOk(const QString& separator);
}  // namespace modGetLocalInfo

namespace modOperationMode {
// The password box refuses blanks: true when the entry holds one (the box is then
// emptied after "No spaces allowed in Password").
bool EntryHasBlank(const QString& entry);
// The operation-mode window's result: the entry typed when "Full Operation" was
// pressed; anything else (Limited Operation, the close box, no window) is limited
// operation. A wrong entry tells the operator. Sets gbFullOperation.
void ApplyChoice(const QVariant& formResult);
}  // namespace modOperationMode

namespace modWarnings {
// The eight operational warnings, as the window lists them.
const QStringList& Items();
// "Continue" on the operational warnings: false (after the sound and the message)
// while any warning is unticked; otherwise clears gbWarningsStatus and saves the
// settings when "Don't show this warning again!" is ticked, and returns true.
bool Continue(const std::array<bool, 8>& ticked, bool dontShowAgain);
}  // namespace modWarnings

namespace modSensorOptions {
struct Ticks {
    bool moisture = false;
    bool enclosure = false;
    bool coolantFlow = false;
};
// The boxes as the system parameters set them.
Ticks FromSysParams();
// OK: stores the three options and writes the system parameter file.
void Apply(const Ticks& ticks);
}  // namespace modSensorOptions

// The about box's three lines, joined by CR LF.
QString AboutText();
