#pragma once
// The start-up notices and the small windows of the program core, each registered
// with the prompt port under its name:
//
//   name                                shown     args                          result
//   "frmSystemRegionalSettingsWarning"  modal     -                             none; the caller ends the
//   program "frmSystemVideoModeWarning"         modal     -                             none
//   "frmSystemAcrobatInstallPrompt"     modal     -                             none
//   "frmSystemExcelInstallPrompt"       modal     -                             none
//   "frmSystemWarnings"                 modal     -                             true: Continue; false: closed
//   "frmEnterPassword"                  modal     -                             the entry on "Full
//   Operation",
//                                                                               else nothing
//   "frmSystemMessage"                  modeless  message, caption, timerMs     the window
//   "frmGeneralMessage"                 modal     message, title                none
//   "frmAbout"                          modeless  -                             the window
//   "frmSensorOptions"                  modal     -                             none
//   "frmSystemDocumentation"            modal     -                             none
#include <QDialog>

class QPushButton;

void RegisterNoticeForms();
// Opens URLs (help pages, manuals) with QDesktopServices.
void InstallDesktopUrlOpener();
// A help button " ?" that opens the help page at the context.
QPushButton* NewHelpButton(QWidget* parent, int context);
