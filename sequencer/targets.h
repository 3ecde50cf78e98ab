#pragma once
// Core target temperature and the chiller set-point search.

namespace modControl {
// Corrects the core target from the estimated mid-sample temperature.
void NewTc1TargetTemp();
// Searches the set point and target that bring the sample to its command.
void AchieveSampleTemp();
}  // namespace modControl
