/*
 * Binds the sensor library's five functions through dlopen and dlsym into one static Library on
 * the first call that needs them. Each wrapper calls Loaded first: it returns kNotLoaded or 0.0
 * while loading fails, and it tries again on the next call. LoadError holds the reason for the
 * last failure.
 */
#include "instrument/ambient/psykra_client.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdint>

namespace PsykraClient {

namespace {

constexpr char kLibraryName[] = "libPsykra.so";

// handle is set only after all five pointers have bound. A successful load copies a fresh Library,
// so error is emptied.
struct Library {
    void* handle = nullptr;
    int32_t (*setTempUnit)(double) = nullptr;
    int32_t (*read)() = nullptr;
    double (*getTemp)() = nullptr;
    double (*getDewPt)() = nullptr;
    double (*getRH)() = nullptr;
    QString error;
};

Library& TheLibrary() {
    static Library library;
    return library;
}

// Without a QCoreApplication the folder comes from the resolved /proc/self/exe link.
QString ProgramFolder() {
    if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// When PSYKRA_LIBRARY is set it is the only candidate. Otherwise the list holds only those copies
// beside the program or in ../bin that exist, as absolute paths, and ends with the bare name so
// that dlopen searches the system path.
QStringList Candidates() {
    const QString chosen = qEnvironmentVariable("PSYKRA_LIBRARY");
    if (!chosen.isEmpty()) return {chosen};
    const QString folder = ProgramFolder();
    QStringList names;
    for (const QString& path : {folder + '/' + kLibraryName, folder + "/../bin/" + kLibraryName})
        if (QFileInfo::exists(path)) names << QFileInfo(path).absoluteFilePath();
    names << kLibraryName;
    return names;
}

// Because the caller chains the calls with &&, missing names the first absent symbol.
template <class Fn>
bool Bind(void* handle, Fn*& fn, const char* name, QString& missing) {
    fn = reinterpret_cast<Fn*>(dlsym(handle, name));
    if (fn == nullptr) missing = QString::fromLatin1(name);
    return fn != nullptr;
}

// Loads at the first call; after a failure every call tries again, so a library put in
// place later is found without a restart.
bool Loaded() {
    Library& lib = TheLibrary();
    if (lib.handle != nullptr) return true;
    QStringList failures;
    for (const QString& file : Candidates()) {
        Library found;
        // RTLD_NOW resolves every symbol now, so a library with unresolved dependencies fails here
        // rather than at a later call.
        found.handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        if (found.handle == nullptr) {
            failures << QString::fromLocal8Bit(dlerror());
            continue;
        }
        QString missing;
        if (Bind(found.handle, found.setTempUnit, "SetTempUnit", missing) &&
            Bind(found.handle, found.read, "Read", missing) &&
            Bind(found.handle, found.getTemp, "GetTemp", missing) &&
            Bind(found.handle, found.getDewPt, "GetDewPt", missing) &&
            Bind(found.handle, found.getRH, "GetRH", missing)) {
            lib = found;
            return true;
        }
        // Without these functions it is not the sensor library: leave it unloaded.
        dlclose(found.handle);
        // A candidate that opens but lacks a function ends the search; candidates after it are not
        // tried.
        lib.error = QStringLiteral("The sensor library %1 has no function %2.").arg(file, missing);
        return false;
    }
    // Every dlopen failure is kept, in candidate order, joined with "; ".
    lib.error = QStringLiteral("The sensor library %1 could not be loaded: %2")
                    .arg(QString::fromLatin1(kLibraryName), failures.join(QStringLiteral("; ")));
    return false;
}

}  // namespace

int SetTempUnit(double unit) { return Loaded() ? TheLibrary().setTempUnit(unit) : kNotLoaded; }
int Read() { return Loaded() ? TheLibrary().read() : kNotLoaded; }
double GetTemp() { return Loaded() ? TheLibrary().getTemp() : 0.0; }
double GetDewPt() { return Loaded() ? TheLibrary().getDewPt() : 0.0; }
double GetRH() { return Loaded() ? TheLibrary().getRH() : 0.0; }
QString LoadError() { return TheLibrary().error; }

}  // namespace PsykraClient
