/*
 * Registers the sequencer's five windows with the prompt port by name, each with its static Run;
 * the temperature wait window registers itself through its own function.
 */
#include "sequencer/forms/sequencer_forms.h"

#include "platform/prompt.h"
#include "sequencer/forms/frmCompressionWizard.h"
#include "sequencer/forms/frmConverterWindow.h"
#include "sequencer/forms/frmPressureRange.h"
#include "sequencer/forms/frmResistWaitForTemp.h"
#include "sequencer/forms/frmTsampEstimator.h"

void RegisterSequencerForms() {
    RegisterForm(QStringLiteral("frmCompressionWizard"), &frmCompressionWizard::Run);
    RegisterForm(QStringLiteral("frmTsampEstimator"), &frmTsampEstimator::Run);
    RegisterForm(QStringLiteral("frmConverterWindow"), &frmConverterWindow::Run);
    RegisterForm(QStringLiteral("frmPressureRange"), &frmPressureRange::Run);
    RegisterResistWaitForTempForm();
}
