#pragma once
// What a fault shows the operator, as the safety tables of both programs write it: message
// boxes and forms in order, expected of the scripted prompt and compared with what it saw.
#include <gtest/gtest.h>

#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

#include "platform/vb_format.h"
#include "tests/support/test_env.h"

struct Shown {
    ExpectedPrompt::Kind kind;
    QString text;  // message text, or the form's name
    QString title;
    QVariantMap args;  // of a form
};
inline Shown Message(const QString& text, const QString& title) {
    return {ExpectedPrompt::Message, text, title, {}};
}
inline Shown Form(const QString& name, const QVariantMap& args = {}) {
    return {ExpectedPrompt::Form, name, {}, args};
}

// The texts of the heater power checks.
inline const QString kPowerProblem = QStringLiteral("Power Problem");
inline const QString kCheckAcPower =
    QStringLiteral("\r\nCheck AC power to Conduvant. Also security of top-cover interface connector");

// Answers each in turn; a message is known by its text up to the first reading ("{").
inline void ExpectShown(ScriptedPrompt& prompt, const std::vector<Shown>& shown) {
    for (const Shown& s : shown) {
        if (s.kind == ExpectedPrompt::Form)
            prompt.ExpectForm(s.text);
        else
            prompt.ExpectMsgBox(s.text.section("{", 0, 0), Vb::vbOK);
    }
}

// Each text and title exactly from the first-th prompt seen on, the forms with what they
// were given; withReadings fills in the readings a text carries.
inline void ExpectSeenAsShown(const ScriptedPrompt& prompt, size_t first, const std::vector<Shown>& shown,
                              const std::function<QString(QString)>& withReadings) {
    ASSERT_GE(prompt.Seen().size(), first + shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        const SeenPrompt& seen = prompt.Seen()[first + i];
        const Shown& expected = shown[i];
        EXPECT_EQ(seen.text, withReadings(expected.text));
        EXPECT_EQ(seen.title, expected.title);
        for (auto it = expected.args.begin(); it != expected.args.end(); ++it)
            EXPECT_EQ(seen.args.value(it.key()).toString(), withReadings(it.value().toString()))
                << it.key().toStdString();
        if (expected.kind == ExpectedPrompt::Form) {
            EXPECT_EQ(seen.args.size(), expected.args.size());
        }
    }
}
