#include "sim/stock_calibration.h"

namespace Sim {

const Calibration& StockCalibration(int model) {
    static const Calibration first = [] {
        Calibration k;
        k.scale[1] = 5.433;                            // heater voltage sense, V per V
        k.scale[2] = 2.0;                              // heater current sense, A per V
        k.scale[3] = k.scale[4] = k.scale[5] = 40.0;   // thermocouples, °C per V
        k.scale[9] = k.scale[10] = k.scale[11] = 0.0;  // thermocouple offsets, °C
        k.scale[12] = 0.05;                            // gauge, inch per V
        k.scale[13] = 0.0;                             // gauge zero, inch
        k.scale[14] = 0.0;                             // head compliance, inch per lbf
        return k;
    }();
    static const Calibration second = [] {
        Calibration k = first;
        k.scale[2] = 1 / (0.0075 * 50);
        return k;
    }();
    return model >= 9200 ? second : first;
}

}  // namespace Sim
