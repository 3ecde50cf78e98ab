#pragma once
// Registers the windows of the test data with the prompt port.
void RegisterDataForms();
