#pragma once
// The data root as a program killed in a rewrite leaves it, beside the copies an operator
// keeps of the parameter and settings files. Copies named "<file>.<6 letters or digits>"
// look like another writer's temporary files (QSaveFile's, mkstemp's), so a name alone
// proves nothing: a start removes only its own temporary files and keeps every copy.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <string>

#include "tests/support/test_env.h"

namespace OperatorCopies {

inline const QStringList kCopies = {
    "Orvalis.ini.MyCopy",      "Orvalis.ini.OldCfg",
    "VEVUravized.dat.OldCal",  "VEVUravized.dat.preFix",
    "VEVUravized.dat.v2Test",  "VEVUravized.dat.CalMar",
    "VEVUravized.dat.JanCal",  "VEVUravized.dat.AprOK1",
    "VEVUravized1.bak.KeepMe", "Psykra/Psykra_Offsets.ini.SaveMe",
    "Orvalis.ini.bak",         "Orvalis.ini.backup",
    "VEVUravized.dat.x1Y2z3",  "Orvalis.ini.AbCdEf",
};
// The program's own, as its rewrites name them.
inline const QStringList kLeftovers = {
    "Orvalis.ini.orvalis-partial-AbCdEf",
    "VEVUravized.dat.orvalis-partial-x1Y2z3",
    "Psykra/Psykra_Offsets.ini.orvalis-partial-k3J9x0",
};

// With or without the log folder: a start with nowhere to note its removals goes on. The
// cases of a typed test, as the start-up fixtures have a SetParam of their own.
struct WithLogFolder {
    static constexpr bool kLogFolder = true;
};
struct WithoutLogFolder {
    static constexpr bool kLogFolder = false;
};
using LogFolderCases = ::testing::Types<WithLogFolder, WithoutLogFolder>;
struct CaseName {
    template <typename T>
    static std::string GetName(int) {
        return T::kLogFolder ? "WithLogFolder" : "WithoutLogFolder";
    }
};

inline void Lay(const TempDataRoot& root, bool logFolder) {
    for (const QString& name : kCopies + kLeftovers) WriteBytes(root.file(name), "[General]\r\n");
    if (!logFolder) {
        ASSERT_TRUE(QDir(root.file("LogFiles")).removeRecursively());
    }
}

inline void ExpectOnlyLeftoversGone(const TempDataRoot& root) {
    for (const QString& name : kLeftovers)
        EXPECT_FALSE(QFileInfo::exists(root.file(name))) << name.toStdString();
    for (const QString& name : kCopies)
        EXPECT_TRUE(QFileInfo::exists(root.file(name))) << name.toStdString() << " is the operator's";
}

}  // namespace OperatorCopies
