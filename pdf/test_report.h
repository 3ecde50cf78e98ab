#pragma once
// The one-page PDF report of a saved test result.
#include <QString>
#include <QStringList>
#include <functional>

namespace modPDFWriter {

// lines[0] is the report's path, lines[1..] the result lines ("key = value"),
// printed as given. Failures are told to the operator and written to the error
// log; they never reach the caller, and an older report of that name is kept.
void WritePDF(const QStringList& lines, short testNo);

// Copies a finished report to the remote data stores; the program installs
// modIO::WriteRemoteDataFile here. Unset: no copies.
void SetRemoteCopy(std::function<void(const QString& path)> copy);

}  // namespace modPDFWriter
