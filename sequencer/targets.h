#pragma once
// Temperature targets and the chiller set-point search.
extern short TempComd;  // commanded sample temperature, °C

namespace modControl {
void SetInitTc1TargetTemp();
void NewTc1TargetTemp();
// Searches the set point and target that bring the sample to its command.
void AchieveSampleTemp();
}  // namespace modControl
