#pragma once
// Result arithmetic over plain values: the sample's resistance from the readings,
// the heat lost to the room, the mid-sample temperature, the accuracy estimate, the
// apparent conductivity and the texts the numbers are shown with.
#include <QString>

namespace ResultMath {

constexpr float kSquareInchPerCm2 = 0.155f;

// Area in use: square inches, or square centimetres in metric units.
float AreaInUse(float squareInches, bool english);

// Power the heated block loses to the room, W: the mean of the Tc1 and Tc2 10-means
// over the room, through the block's resistance to ambient (K/W).
float HeatLoss(float tc1Mean10, float tc2Mean10, float room, float rAmbient);

// RA with the instrument's own surfaces (interfaceRA) taken off, in the area unit of
// `area`. Throws OrvalisError "Division by zero" when the power equals the heat loss.
float SampleRA(float dT, float area, float power, float heatLoss, float interfaceRA);

// Temperature in the middle of the sample: Tc2 less the drop across the upper
// contact and half of the sample.
float MidSampleTemp(float tc2, float r, float upperContactR, float power, float heatLoss);

// Accuracy estimate in percent; 0 when r < 0.0001 or power < 0.1. stagePower is the
// power of the stage's averaging window, nominalArea / area scales to the sample.
double Uncertainty(float r, float power, float sampleTemp, float heatLoss, float stagePower,
                   float nominalArea, float area);

// Share of the net heater power, percent, that a heated column of `capacity` J/K still stores
// (or gives up) while its thermocouples move by dT1 and dT2 K in `seconds`: heat that does not
// pass through the sample, so R is off by as much. The faster of the two counts.
float StoredHeat(float capacity, float dT1, float dT2, float seconds, float netPower);

// How far a result moved from `first` to `last`, percent of `last`.
float Drift(float first, float last);

// W/mK from the thickness (inch or cm) and RA; 0 unless RA >= 0.001 and thickness > 0.
float ApparentK(float thickness, float ra, bool english);

// Thickness uncertainty in the thickness unit: a tenth of the expansion correction
// (inch) plus half a thousandth, at least a thousandth of an inch.
float ThicknessUncertainty(float thickTempAdj, bool english);

// "-" for 0 or less, else one, two or three decimals by magnitude.
QString FormatByMagnitude(float x);

}  // namespace ResultMath
