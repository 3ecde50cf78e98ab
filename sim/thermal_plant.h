#pragma once
// The head as three lumped nodes: heater block (Tc1), upper test surface (Tc2) and
// lower test surface (Tc3). The sample sits between the two surfaces, the lower
// surface is cooled by the coolant, and the heater block loses heat to the room
// from the mean of its two temperatures.
#include <array>

namespace Sim {

struct PlantParams {
    double r12 = 0.04;                   // K/W heater block to upper surface
    double r23Head = 0.025;              // K/W upper to lower surface without a sample
    double r30 = 0.05;                   // K/W lower surface to coolant
    double rAmbient = 20;                // K/W heater block to room
    double c1 = 300, c2 = 50, c3 = 300;  // J/K
    double noFlowFactor = 40;            // standing coolant multiplies r30
};

struct PlantInputs {
    double heaterWatts = 0;  // into the heater block
    double auxWatts = 0;     // into the lower surface
    double sampleR = 0;      // K/W of the sample
    double roomTemp = 22;
    double coolantTemp = 18;
    bool coolantFlowing = true;
};

class ThermalPlant {
  public:
    using Temps = std::array<double, 3>;  // Tc1, Tc2, Tc3

    explicit ThermalPlant(const PlantParams& p = PlantParams()) : p_(p) {}

    // Moves the plant on by seconds with the inputs held (implicit steps, stable for any length).
    void Step(double seconds, const PlantInputs& in);
    // The temperatures the plant settles at with the inputs held.
    Temps SteadyState(const PlantInputs& in) const;

    void SetTemps(const Temps& t) { t_ = t; }
    const Temps& temps() const { return t_; }
    const PlantParams& params() const { return p_; }
    // Heat flowing into the coolant at the present temperatures.
    double CoolantWatts(const PlantInputs& in) const;

  private:
    // Conductance matrix and source vector of C dT/dt = b - A T.
    void System(const PlantInputs& in, double a[3][3], double b[3]) const;

    PlantParams p_;
    Temps t_{20, 20, 20};
};

}  // namespace Sim
