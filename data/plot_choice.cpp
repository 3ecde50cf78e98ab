/*
 * Turns the operator's choice of X and Y quantity into a plot type, 3·Y+X+1, and looks up that
 * type's title, image suffix and axis titles in a nine-row table. Axis placeholders are filled
 * with psi/kPa, inch/cm according to gbPlotEnglishUnits. SetPlotSelection reads the option groups,
 * stores the choice in gPlotSelection and writes the resulting title to both the title box and
 * gsPlotTitle. GetAxisTitles later prefers gsPlotTitle over the table title.
 */
#include "data/plot_choice.h"

#include "core/data_services.h"
#include "core/main_window.h"
#include "platform/global_state.h"

std::array<short, 2> gPlotSelection;
QString gsPlotTitle;

void ResetPlotChoiceGlobals() {
    // Start values: X thickness (2) and Y RA (1), giving type 3·1+2+1 = 6, " Impedance vs
    // Thickness ".
    gPlotSelection = {2, 1};
    gsPlotTitle.clear();
}

// The flag exists only so that RegisterGlobals receives the reset function during static
// initialisation.
[[maybe_unused]] const bool kPlotChoiceStartValues = RegisterGlobals(&ResetPlotChoiceGlobals);

namespace modGraphics {

namespace {

struct PlotTexts {
    const char* title;
    const char* suffix;
    const char* xAxis;  // %p, %t and %l: the pressure, thickness and length units of the file
    const char* yAxis;
};

// By plot type 1 to 9.
const PlotTexts kPlots[9] = {
    {" Conductivity vs Sample Temperature", "_Kapp-Temp", "Temperature (°C)", "k app. W/mK"},
    {" Conductivity vs Pressure", "_Kapp-Press", "Pressure (%p)", "k app. W/mK"},
    {" Conductivity vs Thickness", "_Kapp-Thick", "Thickness %t", "k app. W/mK"},
    {" Impedance vs Sample Temperature ", "_RA-Temp", "Temperature (°C)", "RA (ºC sq.%l/ W)"},
    {" Impedance vs Pressure ", "_RA-Press", "Pressure (%p)", "RA (ºC sq.%l/ W)"},
    {" Impedance vs Thickness ", "_RA-Thick", "Thickness %t", "RA (ºC sq.%l/ W)"},
    {"", "", "", ""},
    {" Thickness vs Pressure ", "_Thick-Press", "Pressure (%p)", "Thickness %t"},
    {"", "", "", ""},
};

// The texts of the current plot type; none outside 1 to 9.
const PlotTexts* Texts() {
    // Example: X pressure (1) and Y thickness (2) give 3·2+1+1 = 8, "Thickness vs Pressure". An
    // unselected group counts as 3, so X 3 with Y 2 gives 10 and no texts. Types 7 and 9 return a
    // row of empty strings, not nullptr.
    const int type = 3 * gPlotSelection[1] + gPlotSelection[0] + 1;
    return type >= 1 && type <= 9 ? &kPlots[type - 1] : nullptr;
}

QString InUnits(const char* text) {
    const bool english = gbPlotEnglishUnits;
    return QString::fromUtf8(text)
        .replace("%p", english ? "psi" : "kPa")
        .replace("%t", english ? "(inch)" : "(cm)")
        .replace("%l", english ? "inch" : "cm");
}

}  // namespace

short GetPlotType(QString& title) {
    const PlotTexts* texts = Texts();
    title = texts ? QString::fromUtf8(texts->title) : QString();
    // The type is returned even outside 1 to 9 (for example 10 or 13); the title is then empty.
    return short(3 * gPlotSelection[1] + gPlotSelection[0] + 1);
}

QString GetPlotFileSuffix() {
    const PlotTexts* texts = Texts();
    return texts ? QString::fromUtf8(texts->suffix) : QString();
}

void GetAxisTitles(QString& title, bool defaultTitle, QString& xTitle, QString& yTitle) {
    GetPlotType(title);
    // GetPlotType first supplies the table title; a typed title replaces it only when the default
    // was not asked for.
    if (!defaultTitle && !gsPlotTitle.isEmpty()) title = gsPlotTitle;
    const PlotTexts* texts = Texts();
    xTitle = texts ? InUnits(texts->xAxis) : QString();
    yTitle = texts ? InUnits(texts->yAxis) : QString();
}

void SetPlotSelection(bool defaultTitle) {
    constexpr int kOptions = 3;
    const auto chosen = [](MainCtl group) {
        const int index = frmMainSvc().Value(group);
        // Any index outside 0 to 2, such as -1 when nothing is selected, becomes 3 and pushes the
        // type outside the table.
        return short(index >= 0 && index < kOptions ? index : kOptions);
    };
    gPlotSelection = {chosen(MainCtl::OptXAxisData), chosen(MainCtl::OptYAxisData)};
    QString title, xTitle, yTitle;
    GetAxisTitles(title, defaultTitle, xTitle, yTitle);
    frmMainSvc().SetText(MainCtl::PlotTitle, title);
    // With defaultTitle false and a typed title present, that title is written back here, so it
    // survives a change of plot type.
    gsPlotTitle = title;
}

}  // namespace modGraphics
