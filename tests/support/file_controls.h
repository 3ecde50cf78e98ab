#pragma once
// The Test tab's file controls as the operator sees them in either program: open before a
// test, greyed together while one runs, the Sample ID with them, and a greyed box drawn
// greyed (an empty box on white reads as open to typing).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include "tests/support/window_grab.h"
#include "ui/frmMain.h"

inline void ExpectFileControls(const frmMain& window, bool open) {
    for (MainCtl c :
         {MainCtl::DataFolderCombo, MainCtl::DataFileCombo, MainCtl::BaseLineCombo, MainCtl::Comment}) {
        QWidget* control = window.Widget(c);
        ASSERT_NE(control, nullptr) << qPrintable(CtlName(c));
        EXPECT_EQ(control->isEnabled(), open) << qPrintable(CtlName(c));
    }
    const QColor ground = BoxGround(*window.Widget(MainCtl::Comment));
    const QPalette& look = QApplication::palette();
    EXPECT_EQ(ground, open ? look.color(QPalette::Active, QPalette::Base)
                           : look.color(QPalette::Disabled, QPalette::Window))
        << "the Sample ID is drawn on " << qPrintable(ground.name());
}
