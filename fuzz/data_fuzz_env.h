#pragma once
// What the fuzz targets of the data readers share: a data root in a temporary folder,
// prompts answered at once, and the main window's logic over controls kept in memory.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "core/folders.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "platform/profile.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "ui/main_window_logic.h"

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

struct Env {
    QTemporaryDir root;
    HeadlessControls view;
    MainWindowLogic window{view};
    QuietPrompt prompt;

    Env() {
        qputenv("ORVALIS_DATA_ROOT", root.path().toLocal8Bit());
        qputenv("ORVALIS_APP_DIR", root.path().toLocal8Bit());
        modFileUtils::SetFolderPaths();
        SetPromptPort(&prompt);
        SetMainWindowServices(&window);
        // No boards are installed: a reader that ends the test on a bad file ends the
        // program, which here unwinds to the target.
        SetEndHandler([](int code, const QString& reason) { throw ProgramEnded{code, reason}; });
        gsDataFolder = root.path() + "/Data/Fuzz/";
        QDir().mkpath(gsDataFolder);
        QDir().mkpath(modFileUtils::BaselineFolder());
    }
};

inline Env& TheEnv() {
    static Env env;
    return env;
}

// Runs a reader; an ending of the program counts as its refusal.
template <typename F>
bool Ran(F&& reader) {
    try {
        return reader();
    } catch (const ProgramEnded&) {
        return false;
    }
}

// Puts the bytes at path as the only content, with nothing of the last run cached.
inline void Put(const QString& path, const QByteArray& bytes) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile file(path);
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Require(file.write(bytes) == bytes.size());
    file.close();
    Profile::ClearCache();
}

inline QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace DataFuzz
