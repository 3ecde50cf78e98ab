/*
 * Holds the decisions behind the start-up notices, kept apart from their windows. Each function
 * either takes what a window collected or reads the system parameters, then returns a verdict or
 * writes the result into shared state (gbFullOperation, gbWarningsStatus, SysParams) and saves the
 * matching file. The sensor options read and write the same three system parameters. So
 * FromSysParams followed by Apply with unchanged ticks writes back what was read, reduced to 0 or
 * 1.
 */
#include "core/notices.h"

#include <langinfo.h>
#include <locale.h>

#include "core/globals.h"
#include "core/program_identity.h"
#include "core/settings_file.h"
#include "core/sound.h"
#include "core/system_file.h"
#include "platform/clock.h"
#include "platform/prompt.h"

namespace modGetLocalInfo {

bool MonetaryDecimalOk(const QString& separator) {
    // indexOf returns -1 when there is no NUL, and left(-1) keeps the whole text, so only a
    // NUL-padded text is cut. For example "." passes, "," fails and an empty separator passes.
    const QString cut = separator.left(separator.indexOf(QChar(0)));
    return cut.isEmpty() || cut == QLatin1String(".");
}

bool RegionalSettingsOk() {
    // The user's locale from the environment, as the desktop session sets it.
    locale_t user = newlocale(LC_MONETARY_MASK, "", static_cast<locale_t>(nullptr));
    if (!user) return true;  // an unknown locale name leaves the C locale in force
    const QString separator = QString::fromLocal8Bit(nl_langinfo_l(MON_DECIMAL_POINT, user));
    // The locale is freed only after its separator has been copied into a QString, because the
    // text nl_langinfo_l returns belongs to that locale.
    freelocale(user);
    return MonetaryDecimalOk(separator);
}

}  // namespace modGetLocalInfo

namespace modOperationMode {

bool EntryHasBlank(const QString& entry) { return entry.contains(QLatin1Char(' ')); }

void ApplyChoice(const QVariant& formResult) {
    // Fails closed: only the right entry gives full operation.
    if (formResult.typeId() != QMetaType::QString) {
        gbFullOperation = false;
        return;
    }
    gbFullOperation = modFileUtils::PasswordMatches(formResult.toString());
    if (!gbFullOperation)
        MsgBox(QStringLiteral("Tester in Limited Operation Mode"), Vb::vbOKOnly, "Incorrect Password");
}

}  // namespace modOperationMode

namespace modWarnings {

const QStringList& Items() {
    static const QStringList items = {
        "CAUTION: Avoid contacting the test surfaces with any hard objects other than samples intended for "
        "testing.",
        "CAUTION: Do not use more than 20 psi (150 kPa) with spacer-beads or any  irregularly surfaced "
        "samples.",
        "CAUTION: When testing adhesive samples, use caution to avoid damaging the ZOV  test surfaces.",
        "CAUTION: Provide adequate, low-humidity, ventilation-air  for the tester cooling fan and vents.",
        "CAUTION: When connecting coolant hose-couplings, press female connector button once before mating.",
        "CAUTION: Do not put fingers between test surfaces unless the test head is raised to its highest "
        "position.",
        "CAUTION: Clean the test surfaces before each test to avoid stray particle indentation of the "
        "surfaces.",
        "NOTE: Read Section 2.0 of the Conduvant manual for complete details. ",
    };
    return items;
}

bool Continue(const std::array<bool, 8>& ticked, bool dontShowAgain) {
    // Stops at the first unticked box, so one press gives one sound and one message however many
    // boxes are unticked.
    for (bool t : ticked) {
        if (t) continue;
        modSound::PlaySoundFile(QStringLiteral("Boing.wav"));
        MsgBox(QStringLiteral("You must acknowledge all warnings before continuing!"), Vb::vbOKOnly,
               "Warning Acknowledgement Error");
        return false;
    }
    // The flag is cleared and the settings file saved only once all eight boxes are ticked; a
    // refused press leaves the file untouched.
    if (dontShowAgain) {
        gbWarningsStatus = false;
        modIO::ReadWriteOrvalisIni(false);
    }
    return true;
}

}  // namespace modWarnings

namespace modSensorOptions {

Ticks FromSysParams() {
    return {SysParamNum(kSp_MoistureSensor) != 0, SysParamNum(kSp_EnclosureSensor) != 0,
            SysParamNum(kSp_NoFlowSensorSwitch) == 0};
}

void Apply(const Ticks& ticks) {
    SysParams[kSp_MoistureSensor] = ticks.moisture ? 1.0 : 0.0;
    SysParams[kSp_EnclosureSensor] = ticks.enclosure ? 1.0 : 0.0;
    // Inverted: a ticked coolant-flow box stores 0 in the no-flow switch parameter, the reverse of
    // the reading in FromSysParams.
    SysParams[kSp_NoFlowSensorSwitch] = ticks.coolantFlow ? 0.0 : 1.0;
    modFileUtils::ReadWriteSysFile(false);
}

}  // namespace modSensorOptions

QString AboutText() {
    return "Orvalis " + modControl::VersionText() + "\r\n" + "Brenmark, " +
           QString::number(AppClock().Now().date().year()) + "\r\n" +
           "Software updates: Live Update from the Brenmark update server";
}
