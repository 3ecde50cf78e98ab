#pragma once
// What the fuzz targets of the data readers share: a data root in a temporary folder,
// prompts answered at once, and the main window's logic over controls kept in memory.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

#include "core/folders.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "platform/global_state.h"
#include "platform/profile.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "ui/main_window_logic.h"

// AddressSanitizer keeps 256 MB of freed memory from reuse by default; recycling that
// much costs more than a run of these readers. A run frees what it allocates, so a use
// after free within a run is still caught with a smaller quarantine. (Each target is
// one source file, so this is defined once in each.)
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "quarantine_size_mb=32";
}

namespace DataFuzz {

inline void Require(bool ok) {
    if (!ok) std::abort();
}

// Every question is answered with its first button; no form opens.
class QuietPrompt : public PromptPort {
  public:
    int MsgBox(const QString&, int style, const QString&) override {
        return (style & 7) == Vb::vbYesNo || (style & 7) == Vb::vbYesNoCancel ? Vb::vbYes : Vb::vbOK;
    }
    QString InputBox(const QString&, const QString&, const QString&) override { return QString(); }
    QVariant ShowForm(const QString&, const QVariantMap&) override { return QVariant(); }
    void ShowModeless(const QString&, const QVariantMap&) override {}
    void Beep() override {}
};

// The readers' files are written and read at every input: in memory where the machine
// has a memory file system, so a rewrite's flush to disk costs nothing.
inline QString TemporaryRoot() {
    return QFileInfo(QStringLiteral("/dev/shm")).isDir()
               ? QStringLiteral("/dev/shm/orvalis-fuzz-XXXXXX")
               : QDir::tempPath() + QStringLiteral("/orvalis-fuzz-XXXXXX");
}

struct Env {
    QTemporaryDir root{TemporaryRoot()};
    HeadlessControls view;
    MainWindowLogic window{view};
    QuietPrompt prompt;
    // The folders the program works out at its start, worked out once here: every run
    // gets them back without asking the environment and the file system again.
    QString appPath, commonDataPath, helpFile;

    Env() {
        qputenv("ORVALIS_DATA_ROOT", root.path().toLocal8Bit());
        qputenv("ORVALIS_APP_DIR", root.path().toLocal8Bit());
        SetPromptPort(&prompt);
        SetMainWindowServices(&window);
        // No boards are installed: a reader that ends the test on a bad file ends the
        // program, which here unwinds to the target.
        SetEndHandler([](int code, const QString& reason) { throw ProgramEnded{code, reason}; });
        modFileUtils::SetFolderPaths();
        appPath = gsAppPath;
        commonDataPath = gsCommonDataPath;
        helpFile = gsHelpFile;
        SetFolders();
        QDir().mkpath(gsDataFolder);
        QDir().mkpath(modFileUtils::BaselineFolder());
    }
    void SetFolders() {
        gsAppPath = appPath;
        gsCommonDataPath = commonDataPath;
        gsHelpFile = helpFile;
        gsDataFolder = root.path() + "/Data/Fuzz/";
        // No logs: what a target checks is the files' own, and a log growing at every
        // input would be disk work that tells nothing.
        gsLogPath.clear();
    }
};

inline Env& TheEnv() {
    static Env env;
    return env;
}

// One input's run: nothing of it stays for the next one, so every run starts from the
// program's start values, and frees what it allocated (a run that keeps more than it
// frees is run a second time by libFuzzer, looking for a leak).
struct Run {
    Run() { TheEnv(); }
    ~Run() {
        Profile::ClearCache();
        ResetAllGlobals();
        TheEnv().SetFolders();
    }
};

// Runs a reader; an ending of the program counts as its refusal.
template <typename F>
bool Ran(F&& reader) {
    try {
        return reader();
    } catch (const ProgramEnded&) {
        return false;
    }
}

// Puts the bytes at path as the only content.
inline void Put(const QString& path, const QByteArray& bytes) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile file(path);
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
    Require(file.write(bytes) == bytes.size());
}

inline QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.readAll() : QByteArray();
}

}  // namespace DataFuzz
