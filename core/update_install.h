#pragma once
// Installation of an update archive fetched by the live update: its detached Ed25519
// signature is checked against the maker's public key, its files are unpacked flat
// into the update folder, and its installer "setup" is started as the program ends.
// Nothing is unpacked from an archive that does not verify, and nothing is started
// from one that did not unpack completely.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace modZIPUtils {

// Unpacks every file of the zip archive held in memory straight into extractDir
// (which must exist), under its base name only: whatever folders an entry names,
// it lands in extractDir, replacing a file of the same name, also one an earlier entry
// of another folder wrote. Folder entries are skipped. An archive that is damaged, or
// holds a link, an encrypted entry or a name that points outside the archive (absolute,
// a drive, "." or ".." as a part, control characters), is refused before anything is
// written.
// False with the reason in why on failure; written lists the files written, also
// after a failure.
bool VBUnzip(const QByteArray& archive, const QString& extractDir, QStringList* written, QString* why);

}  // namespace modZIPUtils

namespace modLiveUpdate {

// The maker's public key (PEM), the program's own: the file beside the program
// (gsAppPath + "update/Orvalis_Update.pem"). Nothing in the data root names another.
QString PublicKeyPath();
// "" when signature is a valid Ed25519 signature of data under the PEM public key at
// keyPath; else why not.
QString SignatureRefusal(const QByteArray& data, const QByteArray& signature, const QString& keyPath);

// The archive start-up offers: the first file of the update folder whose name matches
// "Orvalis*.zip" without regard to case, by name; "" when there is none.
QString OfferedArchive();
// The installation form's "Yes": verifies the offered archive against its signature
// (the archive's name + ".sig" beside it) and unpacks it into the update folder, which
// must then hold its installer "setup". True when the installer is ready. Otherwise
// the operator is told why, the archive, its signature and whatever was unpacked are
// deleted, and the running version goes on.
bool InstallArchive();
// The installation form's "Close": deletes the version page, the archives and their
// signatures from the update folder; other files stay.
void DiscardUpdate();

// Starts the unpacked installer (the update folder's "setup", in that folder) and ends
// the program. Returns only when the installer could not be started; the operator has
// been told then.
void StartInstaller();
// How a program is started, detached from this one (tests replace it); an empty one
// puts the real one back.
using ProcessStarter = std::function<bool(const QString& program, const QString& workingDir)>;
void SetProcessStarter(ProcessStarter starter);

}  // namespace modLiveUpdate
