/*
 * Registers the runners of the four data windows with the prompt port under their object names, so
 * a prompt of that name opens the matching window.
 */
#include "data/forms/data_forms.h"

#include "data/forms/frmGrSimpleSaveOptions.h"
#include "data/forms/frmMacroDataCompare.h"
#include "data/forms/frmMacroInfo.h"
#include "data/forms/frmSurfaceQualResults.h"
#include "platform/prompt.h"

void RegisterDataForms() {
    RegisterForm(QStringLiteral("frmMacroDataCompare"), &frmMacroDataCompare::Run);
    RegisterForm(QStringLiteral("frmMacroInfo"), &frmMacroInfo::Run);
    RegisterForm(QStringLiteral("frmSurfaceQualResults"), &frmSurfaceQualResults::Run);
    RegisterForm(QStringLiteral("frmGrSimpleSaveOptions"), &frmGrSimpleSaveOptions::Run);
}
