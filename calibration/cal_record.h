#pragma once
// The calibration record: one file a visit of the Calibration tab, "Cal_<n>.txt" (the
// smallest free n) in gsCommonDataPath + "Calib-<serial>", Windows-1252 with CR LF.
// A header names the instrument, the date and the lab climate; each finished step
// appends its block; a complete calibration ends with the reference standards used.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>

namespace modTcCal {
// False forgets the record (the next line starts a new one); True creates the folder
// when missing and takes the first free number.
void NewCalFileName(bool create);
QString GetCalFileName();
// "Calib-" + serial number in the common data folder (no trailing "/").
QString CalFolder();
// Writes lines 1.. up to the first empty one as one block (kind 1 voltage, 2 current).
void FileVICalData(const std::array<QString, 21>& lines, short kind);
// The header lines of a record started now.
QStringList CalFileHeader();
// The reference-standards block from the entries of frmTcCalSerialNum.
QStringList ReferenceStandardsBlock(const QVariantMap& entries);
}  // namespace modTcCal

namespace modFileUtils {
// Appends one line of the record (8 spaces in front; an empty text writes none but
// may start the record). With more False, when the calibration is complete, the
// reference-standards window asks for the standards, whose block ends the record.
void WriteCalFile(const QString& text, bool more);
}  // namespace modFileUtils

// The windows of the record, shown through the prompt port:
//
//   name                  shown  args                                 result
//   "frmTcCalSerialNum"   modal  txtTcSerial, txtTcCert, txtTIMserial,  the same keys as typed (the
//                                txtTIMCert, OperatorName: the last     window has no close box:
//                                entries of this run                    OK is its only way out)
