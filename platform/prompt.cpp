/*
 * Holds the one port every prompt goes through, starting as a headless port that writes each
 * message to stderr and answers at once. SetPromptPort swaps the port, and a null port puts the
 * headless one back. The registry of form runners and the unknown-form handler live in
 * function-local statics, built on first use. The heater-in-tick check is a plain function pointer
 * that is asked only when set.
 */
#include "platform/prompt.h"

#include <QCoreApplication>
#include <QHash>
#include <cstdio>

namespace {
// Without a display nobody can answer: take the first button and say so on stderr.
class HeadlessPrompt : public PromptPort {
  public:
    int MsgBox(const QString& text, int style, const QString& title) override {
        // A box without a title of its own shows the program's.
        const QString shown = title.isEmpty() ? QCoreApplication::applicationName() : title;
        if (shown.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(text));
        else
            std::fprintf(stderr, "[%s] %s\n", qPrintable(shown), qPrintable(text));
        // The mask keeps only the button bits, so icons and default-button flags do not matter:
        // vbYesNo|vbQuestion is 36, and 36 & 7 = 4 answers vbYes.
        switch (style & Vb::kButtonMask) {
            case Vb::vbYesNo:
            case Vb::vbYesNoCancel:
                return Vb::vbYes;
            case Vb::vbAbortRetryIgnore:
                return Vb::vbAbort;
            case Vb::vbRetryCancel:
                return Vb::vbCancel;
            default:
                return Vb::vbOK;
        }
    }
    // Answers an empty text, which callers read as Cancel.
    QString InputBox(const QString&, const QString&, const QString&) override { return QString(); }
    QVariant ShowForm(const QString&, const QVariantMap&) override { return QVariant(); }
    void ShowModeless(const QString&, const QVariantMap&) override {}
    void Beep() override {}
};
HeadlessPrompt gHeadless;
PromptPort* gPort = &gHeadless;

std::function<void(const QString&)>& UnknownFormHandler() {
    static std::function<void(const QString&)> handler;
    return handler;
}

QHash<QString, FormRunner>& Forms() {
    static QHash<QString, FormRunner> forms;
    return forms;
}
}  // namespace

PromptPort& prompt() { return *gPort; }

namespace {
bool (*gHeaterDrivenInTick)() = nullptr;
}  // namespace

void SetHeaterDrivenInTick(bool (*check)()) { gHeaterDrivenInTick = check; }
// Gives false while no check is set.
bool WindowWouldHoldHeatedTick() { return gHeaterDrivenInTick && gHeaterDrivenInTick(); }
void SetPromptPort(PromptPort* port) { gPort = port ? port : &gHeadless; }

// QHash::insert replaces a runner registered earlier under the same name.
void RegisterForm(const QString& formName, FormRunner runner) { Forms().insert(formName, std::move(runner)); }

const FormRunner* FindForm(const QString& formName) {
    const auto it = Forms().constFind(formName);
    return it == Forms().constEnd() ? nullptr : &it.value();
}

QStringList RegisteredForms() {
    // The keys come back in hash order, so they are sorted to give a stable list.
    QStringList names = Forms().keys();
    names.sort();
    return names;
}

void SetUnknownFormHandler(std::function<void(const QString&)> handler) {
    UnknownFormHandler() = std::move(handler);
}

void ReportUnknownForm(const QString& formName) {
    // With no handler set, only a warning is logged and the caller carries on.
    if (UnknownFormHandler())
        UnknownFormHandler()(formName);
    else
        qWarning("No window registered for %s", qPrintable(formName));
}
