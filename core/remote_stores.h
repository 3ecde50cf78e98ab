#pragma once
// The remote data stores: up to four further folders (network shares, mounted) that
// every file written below the data root is copied into right after it is written.
// The list is gsRemoteStore (core/settings_file.h), kept in the settings file.
#include <QString>

namespace modIO {

// Copies one file that lies below the data root into every store that is set, at
// the same path below the store; only the file's first-level folder is created in
// a store. An empty row is skipped, the rows after it are still served. Failures go
// to the error log only, one line for each store that failed; the local file and
// the other stores' copies are never touched by a failure.
void WriteRemoteDataFile(const QString& sourcePath);

// Element index (0 to 3) of the store list; "" outside it.
QString GetRemoteStore(int index);
void SetRemoteStore(int index, const QString& folder);

}  // namespace modIO
