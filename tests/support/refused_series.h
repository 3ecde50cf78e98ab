#pragma once
// A continuous or repeating test, or a pressure or temperature batch, whose later result cannot be
// bounded (R still moving through every window of its averaging) ends telling which one was refused
// and that the result saved before it is kept, and the main window's result boxes go on showing
// that result with its own duration; checked alike in both programs' rigs.
//
// The road class (a rig) provides what tests/support/stop_answer_cases.h asks of one: prompt_,
// window_, Choose(series), PressStart(), RunUntilDone(), Saved() and SavedRa(i); a test derives
// from RefusedSeriesTest<Road>.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/main_window_controls.h"
#include "platform/vb_format.h"
#include "sim/instrument.h"
#include "tests/support/refused_result.h"
#include "tests/support/stop_answer_cases.h"

namespace RefusedSeries {

using StopAnswer::Series;

// How the refusal begins.
inline QString Opening(Series s) {
    switch (s) {
        case Series::Repeating:
            return QStringLiteral(
                "The repeating test has ended without a result for loop 2; the result of loop 1 saved "
                "before it is kept.");
        case Series::PressureBatch:
        case Series::TemperatureBatch:
            return QStringLiteral(
                "The batch test has ended without a result for step 2; the result of step 1 saved "
                "before it is kept.");
        default:
            return QStringLiteral(
                "The continuous test has ended without its result 2; result 1 saved before it is kept.");
    }
}

template <class Road>
class RefusedSeriesTest : public Road {
  protected:
    void CheckARefusedLaterResultKeepsTheOneBefore(Series s) {
        this->Choose(s);
        // A temperature batch's next step may wait for its temperature.
        this->prompt_.AllowModeless("frmResistWaitForTemp");
        this->PressStart();
        // The duration shown as the first result is saved (a batch's next step starts in that tick).
        QString savedDuration;
        ASSERT_TRUE(this->RunUntilDone(
            [this, &savedDuration] {
                if (this->Saved() == 1) return true;
                savedDuration = this->window_.Text(MainCtl::TimeKeeper);
                return false;
            },
            4 * 3600))
            << "no first result";
        // The next loop asks what Start asked of the first.
        if (s == Series::Repeating && this->window_.Text(MainCtl::BaseLineCombo) == "None")
            this->prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
        this->prompt_.ExpectMsgBox(Opening(s), Vb::vbOK, Vb::vbExclamation, RefusedResult::kTitle);
        Sim::SampleSpec sample;
        sample.resistance = Sim::TheInstrument().Now().sampleResistance;
        ASSERT_TRUE(this->RunUntilDone(
            [&] {
                if (gTestState == 4) {
                    sample.resistance *= 0.9997;  // 3.6 % a window, the convergence within its limit
                    Sim::TheInstrument().SetSample(sample);
                }
                return gTestState == -2 && this->prompt_.AllAnswered();
            },
            4 * 3600))
            << "the series did not end told";
        EXPECT_EQ(this->Saved(), 1) << "the refused result was saved";
        const QString text = this->prompt_.Seen().back().text;
        EXPECT_FALSE(text.contains("run the test again")) << text.toStdString();
        EXPECT_TRUE(text.contains("so the error of the result cannot be bounded")) << text.toStdString();
        // The convergence is named as a reason only where it had not met its limit.
        const QRegularExpressionMatch convergence =
            QRegularExpression(
                QStringLiteral("convergence stood at ([0-9.]+) % where the accuracy chosen needs "
                               "([0-9.]+) %"))
                .match(text);
        if (convergence.hasMatch()) {
            EXPECT_GT(convergence.captured(1).toDouble(), convergence.captured(2).toDouble())
                << text.toStdString();
        }

        // The result boxes show the result saved, not the refused one's figures nor nothing.
        const MainWindowServices& w = this->window_;
        EXPECT_NEAR(Vb::Val(w.Text(TestDataBox(7))), this->SavedRa(0), 0.0005) << "the RA shown";
        for (int box : {6, 8}) EXPECT_FALSE(w.Text(TestDataBox(box)).trimmed().isEmpty()) << "box " << box;
        EXPECT_NE(w.Text(MainCtl::txtConvergence), QStringLiteral(" - "));
        EXPECT_NEAR(Vb::Val(w.Text(MainCtl::TimeKeeper)), Vb::Val(savedDuration), 0.11)
            << "beside it the refused one's duration";
    }
};

}  // namespace RefusedSeries
