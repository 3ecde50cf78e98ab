/*
 * Implements the call log's queries and its append, the FakeArg formatters that turn each argument
 * into the text the log stores, and the out-of-line members of the three fakes. Each fake's
 * constructor installs it through its Set...Services call, and its destructor passes nullptr
 * there. A setter records its call first and then updates the state that the matching reader
 * returns. A query returns a public field the test has set beforehand, and a few queries also copy
 * fields into program globals.
 */
#include "tests/support/fakes.h"

#include "platform/program_end.h"

// Only the names, in the order recorded, so a test can compare a sequence without its arguments.
QStringList CallLog::Names() const {
    QStringList out;
    for (const auto& c : calls) out << c.name;
    return out;
}

QStringList CallLog::Strings() const {
    QStringList out;
    for (const auto& c : calls) out << c.ToString();
    return out;
}

// Counts exact, case-sensitive name matches: with calls SetText, Refresh, SetText it returns 2 for
// "SetText" and 0 for "settext".
int CallLog::Count(const QString& name) const {
    int n = 0;
    for (const auto& c : calls) n += c.name == name ? 1 : 0;
    return n;
}

// A negative start is clamped to 0, and a start at or past the end finds nothing. With calls A, B,
// A, IndexOf("A", 1) returns 2, so passing the last hit plus one walks the later occurrences.
int CallLog::IndexOf(const QString& name, int from) const {
    for (int i = std::max(from, 0); i < static_cast<int>(calls.size()); ++i)
        if (calls[i].name == name) return i;
    return -1;
}

// Arguments ["Comment", "abc"] are stored as "Comment, abc". No arguments store an empty string,
// which ToString shows as "Name()". onCall runs after the push, so it already sees this call at
// the end of the log.
void CallLog::Add(const QString& name, const QStringList& args) {
    calls.push_back({name, args.join(QStringLiteral(", "))});
    if (onCall) onCall(calls.back());
}

QString FakeArg(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }
QString FakeArg(int v) { return QString::number(v); }
QString FakeArg(double v) { return QString::number(v); }
QString FakeArg(const QString& v) { return v; }
QString FakeArg(MainCtl c) { return CtlName(c); }
// Every value but Min and Max logs as "Increment".
QString FakeArg(UpDn p) {
    switch (p) {
        case UpDn::Min:
            return QStringLiteral("Min");
        case UpDn::Max:
            return QStringLiteral("Max");
        default:
            return QStringLiteral("Increment");
    }
}

// ---- Main window ------------------------------------------------------------------

FakeMainWindow::FakeMainWindow(CallLog* shared) : FakeRecorder(shared) {
    // Set on the control state directly rather than through SetEnabled, so it leaves no log entry.
    controls.SetEnabled(MainCtl::Timer1Sec, false);
    SetMainWindowServices(this);
}
FakeMainWindow::~FakeMainWindow() { SetMainWindowServices(nullptr); }

void FakeMainWindow::SetTsampPegged(short pegged) {
    Record("SetTsampPegged", pegged);
    // After recording, the base class's own handling still runs.
    MainWindowServices::SetTsampPegged(pegged);
}

QString FakeMainWindow::CalibrationStatusText() {
    Record("CalibrationStatusText");
    return calibrationStatusText;
}

void FakeMainWindow::EndOrvalis() {
    Record("EndOrvalis");
    // The record is made first: EndOrvalis is declared noreturn, so nothing after EndProgram would
    // run.
    EndProgram(0, QStringLiteral("EndOrvalis"));
}

void FakeMainWindow::SetWindowEnabled(bool on) {
    Record("SetWindowEnabled", on);
    windowEnabled = on;
}

void FakeMainWindow::SetText(MainCtl c, const QString& text) {
    Record("SetText", c, text);
    // Each control setter records and then writes the same value into controls, so Text, Value,
    // Enabled and the other readers see it without a log entry.
    controls.SetText(c, text);
}
void FakeMainWindow::SetValue(MainCtl c, int v) {
    Record("SetValue", c, v);
    controls.SetValue(c, v);
}
void FakeMainWindow::SetEnabled(MainCtl c, bool on) {
    Record("SetEnabled", c, on);
    controls.SetEnabled(c, on);
}
void FakeMainWindow::SetVisible(MainCtl c, bool on) {
    Record("SetVisible", c, on);
    controls.SetVisible(c, on);
}
void FakeMainWindow::SetForeColor(MainCtl c, int colour) {
    Record("SetForeColor", c, colour);
    controls.SetForeColor(c, colour);
}
void FakeMainWindow::SetUpDownProperty(MainCtl c, UpDn p, int v) {
    Record("SetUpDownProperty", c, p, v);
    controls.SetUpDownProperty(c, p, v);
}
void FakeMainWindow::SetOptionEnabled(MainCtl c, int index, bool on) {
    Record("SetOptionEnabled", c, index, on);
    controls.SetOptionEnabled(c, index, on);
}
void FakeMainWindow::ListClear(MainCtl c) {
    Record("ListClear", c);
    controls.ListClear(c);
}
int FakeMainWindow::ListAddItem(MainCtl c, const QString& text, int itemData) {
    Record("ListAddItem", c, text, itemData);
    return controls.ListAddItem(c, text, itemData);
}
void FakeMainWindow::SetListIndex(MainCtl c, int i) {
    Record("SetListIndex", c, i);
    controls.SetListIndex(c, i);
}
void FakeMainWindow::SetTab(int t) {
    Record("SetTab", t);
    tab = t;
}
QString FakeMainWindow::StatusText(int panel) const {
    // Only panels 1 to 4 exist; any other panel reads as an empty string.
    return panel >= 1 && panel <= 4 ? status[panel] : QString();
}
void FakeMainWindow::SetStatusText(int panel, const QString& text) {
    Record("SetStatusText", panel, text);
    // The call is recorded even for a panel outside 1..4, whose text is then dropped.
    if (panel >= 1 && panel <= 4) status[panel] = text;
}

// ---- Calibration --------------------------------------------------------------------

FakeCalibration::FakeCalibration(CallLog* shared) : FakeRecorder(shared) { SetCalibrationServices(this); }
FakeCalibration::~FakeCalibration() { SetCalibrationServices(nullptr); }

bool FakeCalibration::CalTcOk() {
    Record("CalTcOk");
    return calTcOkResult;
}
void FakeCalibration::SetGaugeReadingText(const QString& text) {
    Record("SetGaugeReadingText", text);
    gaugeReadingText = text;
}
void FakeCalibration::WriteTcCalTextMsg(const QString& text) {
    Record("WriteTcCalTextMsg", text);
    tcCalText = text;
}

// ---- Test data ----------------------------------------------------------------------

FakeTestData::FakeTestData(CallLog* shared) : FakeRecorder(shared) { SetTestDataServices(this); }
FakeTestData::~FakeTestData() { SetTestDataServices(nullptr); }

bool FakeTestData::WriteDataToFile(bool hobbs) {
    Record("WriteDataToFile", hobbs);
    return writeDataResult;
}
float FakeTestData::GetLastTestPower() {
    Record("GetLastTestPower");
    return lastTestPower;
}
bool FakeTestData::ReadBaseLineFile() {
    Record("ReadBaseLineFile");
    return readBaseLineResult;
}
// Always succeeds; the floats reach the log widened to double.
bool FakeTestData::SaveBLCheck(float r20, float r30, float rr20, float rr30, float ratio23, float limit) {
    Record("SaveBLCheck", r20, r30, rr20, rr30, ratio23, limit);
    return true;
}
QString FakeTestData::GetBLCheckFileName() {
    Record("GetBLCheckFileName");
    return blCheckFileName;
}
// The reason pointer is ignored and not logged; the call always succeeds.
bool FakeTestData::CompleteBaselineFiles(QString*) {
    Record("CompleteBaselineFiles");
    return true;
}
bool FakeTestData::okReadWriteSurfaceEval(bool read) {
    Record("okReadWriteSurfaceEval", read);
    return surfaceEvalResult;
}
void FakeTestData::MakeMacroListing() {
    Record("MakeMacroListing");
    // Copies the test's list into the program's global gMacroListing.
    gMacroListing = macroListing;
}
bool FakeTestData::ReadPlotDataFile(const QString& fileName, QVector<float>& x, QVector<float>& y,
                                    QVector<float>& z, QString& errText) {
    // Only the file name is logged. On failure just errText is set, leaving x, y, z and
    // gbPlotEnglishUnits as they were. On success the three vectors are replaced and errText is
    // left alone.
    Record("ReadPlotDataFile", fileName);
    if (!plotReadResult) {
        errText = plotError;
        return false;
    }
    x = plotX;
    y = plotY;
    z = plotZ;
    gbPlotEnglishUnits = plotEnglishUnits;
    return true;
}
bool FakeTestData::OkMacroSampleThickness() {
    Record("OkMacroSampleThickness");
    return macroThicknessOk;
}
