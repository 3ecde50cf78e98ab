#pragma once
// The plot choice shared by the plot reader, the chart and the image export: which
// quantity is plotted against which, and the titles and image suffix that go with it.
#include <QString>
#include <array>

// [0] X (0 sample temperature, 1 contact pressure, 2 sample thickness),
// [1] Y (0 apparent thermal conductivity, 1 RA, 2 sample thickness).
// RA against thickness until the operator chooses otherwise.
extern std::array<short, 2> gPlotSelection;
// The plot title typed on the Plotting Setup tab; empty: the title of the plot type.
extern QString gsPlotTitle;

void ResetPlotChoiceGlobals();  // tests

namespace modGraphics {

// The plot type, 3 x Y + X + 1 (1 to 9), and its title; an empty title for 7, 9 and
// any choice outside the table.
short GetPlotType(QString& title);
// The image-file suffix of the plot type ("_RA-Thick", ...); empty for 7 and 9.
QString GetPlotFileSuffix();
// The axis titles of the plot type in the units of the file read last
// (gbPlotEnglishUnits); the title is gsPlotTitle unless that is empty or defaultTitle is set.
void GetAxisTitles(QString& title, bool defaultTitle, QString& xTitle, QString& yTitle);
// Takes the choice from the Plotting Setup tab's option groups (the first selected
// option; none selected counts as the option count) and puts its title into the title
// box and gsPlotTitle.
void SetPlotSelection(bool defaultTitle);

}  // namespace modGraphics
