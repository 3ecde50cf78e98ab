#pragma once
// Temperature targets and the chiller set-point search.
#include <QString>

#include "sequencer/target_math.h"

namespace modControl {
// Chooses the commanded sample temperature (baseline 0 °C, surface 35 °C with the
// chiller at 18 °C; else the batch step's or the sample temperature).
void SetTempComd();
void SetInitTc1TargetTemp();
// Sets the Tc1 target: every target of the heater's core, on every road, passes here and so
// stays within the model's limit (TargetMath::LimitTarget).
void SetTc1Target(float target);
// Moves the Tc1 target by what the middle of the sample still lacks.
void NewTc1TargetTemp();
// Searches the set point and target that bring the sample to its command.
void AchieveSampleTemp();
// Whether TsDesired is in reach at R; newSetPt the set point to change to (0 none).
bool TsAchievable(float R, short TsDesired, short& newSetPt);
// The search decides on the estimate of its moment, which early in heating may be far from the
// sample's own (the power still falls). A command it finds out of reach on such an estimate
// (AchieveSampleTemp), pegged or only near a bound, does not hold the sample pegged: its set point
// is applied, the test heats on toward the command, and every 90 s of test time, while the
// finding stands, the search looks again on the present estimate, deciding only once it has
// settled. A settled finding out of reach holds the sample pegged (or, near a bound, heating on
// toward the command) and is looked at again; one in reach ends the finding, and a sample held
// pegged is let go: heating then starts again (state 2) toward the command. True when a look
// did so.
bool LookAgainAtReach();
// Sample temperature and heater power at a set point, with the heater at its limit (bMax)
// or at the normal power; R = 0 uses the present result.
void GetTsW(float SetPt, float R, float& Ts, float& W, bool bMax, bool bDefaultNet);
// Normal heater power for a sample resistance (0 = the present result), W.
float PowerForR(float R);
// Sets the network terms for the sample resistance Rs (bDefault: the model's normal
// internal resistances).
void CalcNetworkR(float Rs, bool bDefault);

// What the operator is told of a sample the test could not bring to its commanded
// temperature (SampleTempLimited), why and what to do; empty when it could, and in a baseline
// test.
QString SampleTempLimitedText();
// Tells on the main window's status bar whether the result just saved is for a sample the test
// could not bring to its command; the next command (SetTempComd) takes the text away.
void TellLimitedSampleTemp();

// ---- Steps each program defines (sequencer/targets_mc.cpp, older/targets_older.cpp) ----
// A test that runs at a fixed command and chiller set point (baseline; in the newer
// program also surface): sets and shows the command and applies the set point. False,
// touching nothing, for every other test.
bool SetReferenceTestComd();
// The test-log text for a sample pegged below (1) or above (-1) its command.
QString PeggedSampleText(short pegged);
// What the target correction logs when it leaves the target where it is.
void LogTc1TargetKept(float dT);
// The command is out of reach (res from the search): settles res.newSetPt (0 = no change)
// and returns the test-log text.
QString SetPtForUnreachableSample(const TargetMath::SearchInputs& in, TargetMath::SearchResult& res);
}  // namespace modControl
