#pragma once
// Registers the sequencer's windows with the prompt port under their names:
// "frmCompressionWizard", "frmTsampEstimator", "frmConverterWindow" (modeless, arg
// Visible) and "frmPressureRange".
void RegisterSequencerForms();
