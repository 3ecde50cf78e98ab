/*
 * Loads the tester's model constants into the globals. The equilibrium limits and the four
 * pressure-kit rows are set the same way every time. One of two 25-value gConst tables is then
 * chosen by the model number read from the system parameters. Any other model number ends the
 * program with a message.
 */
#include "core/model_constants.h"

#include <array>

#include "core/globals.h"
#include "core/system_file.h"
#include "platform/program_end.h"
#include "platform/prompt.h"

namespace ModGlobals {

namespace {

// gConst by model line; index 24 of the first line is 0.05 except on the 9100.
constexpr std::array<float, 25> kFirstLine = {
    0.01f, 6.8f, 50,  300, 45, 0,         0.38f, 1.327f, 2.58f, 500,    100,    10,   3,
    90,    100,  145, 145, 20, 0.000078f, 9,     0.25f,  0.04f, 0.008f, 0.075f, 0.05f};
constexpr std::array<float, 25> kSecondLine = {
    0.0075f, 12.8f, 53,  600, 0,  3.84f,     0.52f, 1.327f, 2.9f,  500,    200,    10,   3,
    220,     230,   300, 350, 19, 0.000078f, 12,    0.2f,   0.07f, 0.008f, 0.075f, 0.05f};
// This value replaces index 24 of the first table on the 9100 alone.
constexpr float kR30Model9100 = 0.012f;

// Cylinder area in square inches and force offset of each pressure-range kit.
constexpr std::array<std::array<float, 2>, 4> kPressKits = {{
    {0.878f, 0.32f},
    {1.75f, 0.448f},
    {3.142f, 0.672f},
    {7.069f, 1.232f},
}};

}  // namespace

void SetModelConstants() {
    gEquilibLimit = {4, 1};
    gPressKits = kPressKits;

    const double model = SysParamNum(kSp_TesterModel);
    if (model == 9100 || model == 9101 || model == 9121) {
        gConst = kFirstLine;
        // The copy is patched after the assignment, so kFirstLine itself stays unchanged for 9101
        // and 9121.
        if (model == 9100) gConst[24] = kR30Model9100;
    } else if (model == 9201 || model == 9221) {
        gConst = kSecondLine;
    } else {
        EndProgramWithMessage("Unknown tester model number stored in Sysparam.dat", Vb::vbOKOnly,
                              "Conduvant Model Error");
    }
    // Of the accepted models, only 9201 and 9221 lie above 9199 and set this flag.
    gbSecondModel = model > 9199;
}

}  // namespace ModGlobals
