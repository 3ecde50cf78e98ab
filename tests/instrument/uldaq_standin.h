#pragma once
// The uldaq backend in the tests: the stand-in library (tests/uldaq_standin) under the
// program's own library names in the stand-in's folder, served by the simulated boards.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "instrument/daq/mcc/cbw_backend.h"
#include "instrument/daq/mcc/uldaq_backend.h"
#include "sim/mcc_boards.h"

// The program's library names, looked for in a stand-in's folder.
inline QStringList StandinLibraries(const QString& folder = QStringLiteral(ULDAQ_STANDIN_DIR)) {
    QStringList paths;
    for (const QString& name : UldaqLibraryNames()) paths << folder + '/' + name;
    return paths;
}

// The stand-in library, loaded for the test's own hooks into it.
class StandinLibrary {
  public:
    StandinLibrary() : handle_(dlopen(qPrintable(StandinLibraries().first()), RTLD_NOW | RTLD_LOCAL)) {
        EXPECT_NE(handle_, nullptr) << dlerror();
    }
    ~StandinLibrary() {
        if (!handle_) return;
        Serve(nullptr);
        dlclose(handle_);
    }
    StandinLibrary(const StandinLibrary&) = delete;
    StandinLibrary& operator=(const StandinLibrary&) = delete;

    // The boards that answer the library's calls (nullptr: no device in the inventory).
    void Serve(CbwBackend* boards) { Hook<void (*)(CbwBackend*)>("orvalisStandinServe")(boards); }
    // The next call of the library's `function` returns its error `error`.
    void FailNext(const char* function, int error) {
        Hook<void (*)(const char*, int)>("orvalisStandinFailNext")(function, error);
    }

  private:
    template <class F>
    F Hook(const char* name) {
        return reinterpret_cast<F>(dlsym(handle_, name));
    }
    void* handle_;
};

// The board layer served by the uldaq backend over the stand-in, over the simulated
// boards (the simulation must be on); removed at the end.
class UldaqOverSimulatedBoards {
  public:
    UldaqOverSimulatedBoards() {
        library.Serve(&Sim::SimulatedBoards());
        note = InstallUldaqBoards(StandinLibraries());
    }
    ~UldaqOverSimulatedBoards() { RemoveUldaqBoards(); }
    UldaqOverSimulatedBoards(const UldaqOverSimulatedBoards&) = delete;
    UldaqOverSimulatedBoards& operator=(const UldaqOverSimulatedBoards&) = delete;

    StandinLibrary library;
    QString note;  // what InstallUldaqBoards said ("" when installed)
};
