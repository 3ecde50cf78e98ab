#include "data/forms/data_forms.h"

#include "data/forms/frmSurfaceQualResults.h"
#include "platform/prompt.h"

void RegisterDataForms() {
    RegisterForm(QStringLiteral("frmSurfaceQualResults"), &frmSurfaceQualResults::Run);
}
