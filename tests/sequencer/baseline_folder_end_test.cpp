// A baseline folder that cannot be had can only end the program, and the warning that says why
// comes before the end's own message: the system ending the program while either waits (a
// logout, a shutdown) ends it as that failure, status 1 and its reason on stderr.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <tuple>
#include <vector>

#include "core/file_lists.h"
#include "core/folders.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "platform/text_file.h"
#include "tests/sequencer/sequencer_test_env.h"
#include "tests/support/end_request_under_a_fatal_window.h"

namespace {

struct FolderRoad {
    const char* name;
    void (*set)(MainWindowServices& window);  // what keeps the folder from being had
    std::vector<const char*> shown;           // the messages up to the one the request comes under
};

const FolderRoad kFolderRoads[] = {
    // A file where the baseline folder belongs: the folder cannot be made.
    {"FolderCannotBeMade",
     [](MainWindowServices&) { WriteBytes(modFileUtils::BaselineFolder(), "x"); },
     {"Could not create data directory"}},
    {"DataFolderNameRefused",
     [](MainWindowServices& window) { window.SetText(MainCtl::DataFolderCombo, QStringLiteral("***")); },
     {"File or folder name contains all illegal characters"}},
    {"AtTheEndsOwnMessage",
     [](MainWindowServices&) { WriteBytes(modFileUtils::BaselineFolder(), "x"); },
     {"Could not create data directory", "Baseline folder cannot be found or created"}},
};

class BaselineFolderEnd : public SequencerTest,
                          public testing::WithParamInterface<std::tuple<FolderRoad, int>> {};

TEST_P(BaselineFolderEnd, AnEndRequestWhileAWarningWaitsEndsAsTheFailure) {
    const FolderRoad& road = std::get<0>(GetParam());
    modFileUtils::SetFolderPaths();
    road.set(window_);
    for (const char* text : road.shown) prompt_.ExpectMsgBox(QString::fromLatin1(text));
    FatalWindow::ExpectTheEndOfTheFailure(
        prompt_, end_, std::get<1>(GetParam()), QString::fromLatin1(road.shown.back()),
        "Baseline folder cannot be found or created", [] { modFileUtils::RefreshBaselineComboList(false); });
}

INSTANTIATE_TEST_SUITE_P(Roads, BaselineFolderEnd,
                         testing::Combine(testing::ValuesIn(kFolderRoads),
                                          testing::ValuesIn(FatalWindow::kEndRequests)),
                         [](const testing::TestParamInfo<BaselineFolderEnd::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    Signals::Name(std::get<1>(info.param));
                         });

}  // namespace
