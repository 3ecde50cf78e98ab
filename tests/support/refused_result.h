#pragma once
// A result refused because its error cannot be bounded: the operator is told under its own title,
// with the heater safe as the message shows.
#include <QString>
#include <cmath>

#include "platform/vb_format.h"
#include "sim/instrument.h"
#include "tests/support/test_env.h"

namespace RefusedResult {

inline const QString kTitle = QStringLiteral("Test Ended Without a Result");

// Expects the refusal; `safeAtMessage` is set as it shows: the power stage off and the drive at 0 V.
inline void ExpectToldWithTheHeaterSafe(ScriptedPrompt& prompt, bool& safeAtMessage) {
    prompt.ExpectMsgBox("The test has ended without a result", Vb::vbOK, Vb::vbExclamation, kTitle);
    prompt.onPrompt = [&safeAtMessage](const SeenPrompt& p) {
        if (p.title != kTitle) return;
        const Sim::Instrument::State now = Sim::TheInstrument().Now();
        safeAtMessage = !now.stageOn && std::fabs(now.analogOut[0]) < 0.001;
    };
}

}  // namespace RefusedResult
