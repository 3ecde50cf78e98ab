/*
 * Runs a registered form modally and hands the showing dialog to `act`: the zero-delay timer is
 * queued before the runner starts its modal loop, so it fires inside that loop and finds the
 * dialog.
 */
#pragma once
// Runs a registered form modally, doing `act` on it once it shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QVariant>
#include <functional>

#include "platform/prompt.h"

inline QVariant RunWith(const QString& name, const std::function<void(QDialog*)>& act,
                        const QVariantMap& args = {}) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "the form is not showing";
        act(dialog);
    });
    // An unknown form name fails the expectation and returns an empty QVariant instead of calling
    // through a null runner.
    const FormRunner* run = FindForm(name);
    EXPECT_NE(run, nullptr) << name.toStdString();
    return run ? (*run)(nullptr, args) : QVariant();
}
