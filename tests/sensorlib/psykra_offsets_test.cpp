// The offsets file: where it lives, the file written when missing, and how it is read.
#include "sensorlib/psykra_offsets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/support/disk_syncs.h"
#include "tests/support/special_files.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Sets (or with nullptr removes) an environment variable for the life of the object.
class ScopedEnv {
  public:
    // The old value is copied, since the pointer from getenv may not outlive the setenv below.
    // name is kept only as a pointer, so its string must outlive the object.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // Restores the saved value, or unsets the variable if it had none before.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    // Empty when the variable was unset at construction.
    std::optional<std::string> old_;
};

}  // namespace

TEST(PsykraOffsets, ValuesAreReadAsTheWindowsProfileReaderAndTheCLibraryReadThem) {
    struct Case {
        const char* what;
        std::string text;
        double internal, external, humidity;
    };
    const Case cases[] = {
        {"the default file", ReadBytes(FIXTURES_DIR "/Psykra_Offsets_default.ini").toStdString(), 0, 0, 0},
        {"all three", "[OFFSETS]\r\nINTERNAL_TEMPERATURE = 1.5\r\nEXTERNAL_TEMPERATURE=-0.25\r\nHUMIDITY = 2",
         1.5, -0.25, 2},
        {"names in another case, LF line ends", "[offsets]\ninternal_Temperature=1\nhumidity=-3\n", 1, 0, -3},
        {"blanks and tabs around", "  [OFFSETS]  \n\t HUMIDITY\t=\t 3.5  \r\n", 0, 0, 3.5},
        {"CR line ends", "[OFFSETS]\rHUMIDITY=4\rINTERNAL_TEMPERATURE=5", 5, 0, 4},
        {"decimal comma reads the leading number", "[OFFSETS]\nINTERNAL_TEMPERATURE = 1,5", 1, 0, 0},
        {"trailing text", "[OFFSETS]\nHUMIDITY = 2.5 percent ; comment", 0, 0, 2.5},
        {"exponent", "[OFFSETS]\nHUMIDITY = 1e1", 0, 0, 10},
        {"quoted", "[OFFSETS]\nHUMIDITY = \"0.5\"", 0, 0, 0.5},
        {"not a number", "[OFFSETS]\nHUMIDITY = abc\nINTERNAL_TEMPERATURE =", 0, 0, 0},
        {"not finite", "[OFFSETS]\nHUMIDITY = nan\nINTERNAL_TEMPERATURE = inf\nEXTERNAL_TEMPERATURE = 1e999",
         0, 0, 0},
        {"other section", "[OTHER]\nHUMIDITY = 1", 0, 0, 0},
        {"key before any section", "HUMIDITY = 1\n[OFFSETS]\n", 0, 0, 0},
        {"first key and first section count",
         "[OFFSETS]\nHUMIDITY = 1\nHUMIDITY = 2\n[OTHER]\n[OFFSETS]\nINTERNAL_TEMPERATURE = 3", 0, 0, 1},
        {"line without '='", "[OFFSETS]\nHUMIDITY 7\nHUMIDITY\n", 0, 0, 0},
        {"section header without ']'", "[OFFSETS\nHUMIDITY = 6", 0, 0, 6},
        {"empty", "", 0, 0, 0},
        {"binary",
         std::string("\0\xff[\0]=\n\x80=\r[OFFSETS]\0\nHUMIDITY=\0"
                     "9",
                     32),
         0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Psykra::Offsets o = Psykra::ParseOffsets(c.text);
        EXPECT_EQ(o.internal, c.internal);
        EXPECT_EQ(o.external, c.external);
        EXPECT_EQ(o.humidity, c.humidity);
    }
}

// A number that is not finite or too large for any correction is no offset: it gives the
// file's default, 0.0, with a message naming the key; a text that is no number reads as
// 0.0 without one, as the file has always been read.
TEST(PsykraOffsets, NonFiniteAndAbsurdOffsetsAreRefusedWithAMessage) {
    // The limit is a magnitude of 100: 100 and −100 pass, 100.5 is refused. The message quotes the
    // value text as written, e.g. '-250 percent', though only its leading number is judged. Text
    // that is no number, or nothing at all, gives 0 without a message.
    struct Case {
        const char* value;
        double offset;
        const char* problem;  // "" when none
    };
    const Case cases[] = {
        {"1e308", 0, "HUMIDITY = 1e308 is no usable offset (beyond 100); 0.0 is used"},
        {"-1e308", 0, "HUMIDITY = -1e308 is no usable offset (beyond 100); 0.0 is used"},
        {"100.5", 0, "HUMIDITY = 100.5 is no usable offset (beyond 100); 0.0 is used"},
        {"-250 percent", 0, "HUMIDITY = -250 percent is no usable offset (beyond 100); 0.0 is used"},
        {"1e999", 0, "HUMIDITY = 1e999 is no usable offset (not a finite number); 0.0 is used"},
        {"inf", 0, "HUMIDITY = inf is no usable offset (not a finite number); 0.0 is used"},
        {"-nan", 0, "HUMIDITY = -nan is no usable offset (not a finite number); 0.0 is used"},
        {"100", 100, ""},
        {"-100", -100, ""},
        {"2.5", 2.5, ""},
        {"abc", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<std::string> problems;
        // INTERNAL_TEMPERATURE comes first so each case also checks that a refused humidity leaves
        // the other keys intact; problems collects one message per refused key.
        const Psykra::Offsets o = Psykra::ParseOffsets(
            std::string("[OFFSETS]\r\nINTERNAL_TEMPERATURE = 1.5\r\nHUMIDITY = ") + c.value, &problems);
        EXPECT_EQ(o.humidity, c.offset);
        EXPECT_EQ(o.internal, 1.5);  // the other keys are read as ever
        EXPECT_EQ(problems, *c.problem ? std::vector<std::string>{c.problem} : std::vector<std::string>{});
    }

    // The library has no window: the message goes to the program's error output.
    TempDataRoot root;
    const std::string path = root.file("Psykra_Offsets.ini").toStdString();
    WriteBytes(QString::fromStdString(path), "[OFFSETS]\r\nINTERNAL_TEMPERATURE=1e308\r\n");
    // Captures the standard error output through gtest's internal helper. LoadOffsets writes each
    // problem there as 'Psykra: ', the path, ': ' and the message, ending in a newline.
    testing::internal::CaptureStderr();
    const Psykra::Offsets loaded = Psykra::LoadOffsets(path);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded.internal, 0);
    EXPECT_EQ(told, "Psykra: " + path +
                        ": INTERNAL_TEMPERATURE = 1e308 is no usable offset (beyond 100); 0.0 is used\n");
}

// The missing folders and the file are created, the file equal to the fixture with mode rw-r--r--;
// masking with perms::all drops any special bits before the comparison.
TEST(PsykraOffsets, MissingFileIsCreatedWithTheDefaultsAndFoldersButNeverReplaced) {
    TempDataRoot root;
    const fs::path file = root.file("new/deeper/Psykra/Psykra_Offsets.ini").toStdString();
    const Psykra::Offsets created = Psykra::LoadOffsets(file.string());
    EXPECT_EQ(created.internal, 0.0);
    EXPECT_EQ(ReadBytes(QString::fromStdString(file.string())),
              ReadBytes(FIXTURES_DIR "/Psykra_Offsets_default.ini"));
    EXPECT_EQ(
        fs::status(file).permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    int entries = 0;
    // One entry in the new folder: any partial file used while writing must be gone.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(file.parent_path())) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";

    // Truncating the file to empty shows that existence, not content, decides whether it is
    // written.
    WriteBytes(QString::fromStdString(file.string()), "");
    Psykra::EnsureOffsetsFile(file.string());
    EXPECT_EQ(fs::file_size(file), 0u) << "an existing file, even an empty one, stays as it is";
}

// Synced before it is linked into place and its folder after: a power cut leaves the whole
// file or none, never an empty one.
TEST(PsykraOffsets, TheNewFileAndThenItsFolderAreSyncedSoAPowerCutKeepsIt) {
    // DiskSyncRecorder records each file and folder sync made while it lives. Two are expected, in
    // order: first the partial file, named after the final file plus '.orvalis-partial-' in the
    // same folder, then the folder, whose listing already holds only the final name, so the file
    // was moved into place between the two syncs.
    TempDataRoot root;
    const QString path = root.file("Psykra/Psykra_Offsets.ini");
    DiskSyncRecorder disk;
    Psykra::EnsureOffsetsFile(path.toStdString());
    // canonicalFilePath resolves links in the temporary root, so it compares equal to the paths
    // the syncs report.
    const std::string folder = QFileInfo(root.file("Psykra")).canonicalFilePath().toStdString();
    const std::vector<DiskSync> syncs = disk.Syncs();
    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_FALSE(syncs[0].folder);
    EXPECT_EQ(fs::path(syncs[0].path).parent_path(), folder);
    EXPECT_TRUE(syncs[0].path.starts_with(folder + "/Psykra_Offsets.ini.orvalis-partial-")) << syncs[0].path;
    EXPECT_TRUE(syncs[1].folder);
    EXPECT_EQ(syncs[1].path, folder);
    EXPECT_EQ(syncs[1].names, std::vector<std::string>{"Psykra_Offsets.ini"}) << "synced before the link";
    EXPECT_EQ(ReadBytes(path), ReadBytes(FIXTURES_DIR "/Psykra_Offsets_default.ini"));
}

// Each path fails in its own way: a folder that cannot be made below a plain file, an empty path,
// and a path that is itself a folder. Every one gives zero offsets.
TEST(PsykraOffsets, AFileThatCannotBeCreatedGivesZeroOffsets) {
    TempDataRoot root;
    WriteBytes(root.file("plain-file"), "x");
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"folder below a plain file", root.file("plain-file/Psykra/Psykra_Offsets.ini").toStdString()},
        {"no path", ""},
        {"the path is a folder", root.root().toStdString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Psykra::Offsets o = Psykra::LoadOffsets(c.path);
        EXPECT_EQ(o.internal, 0.0);
        EXPECT_EQ(o.external, 0.0);
        EXPECT_EQ(o.humidity, 0.0);
    }
}

// A symlink points at a file that does not exist; EnsureOffsetsFile must not create that target by
// writing through the link.
TEST(PsykraOffsets, ALinkAtThePathIsNotWrittenThrough) {
    TempDataRoot root;
    const std::string target = root.file("elsewhere.txt").toStdString();
    const std::string link = root.file("Psykra/Psykra_Offsets.ini").toStdString();
    fs::create_directories(fs::path(link).parent_path());
    fs::create_symlink(target, link);
    Psykra::EnsureOffsetsFile(link);
    EXPECT_FALSE(fs::exists(target));
}

// A special kind that cannot be made here is skipped. Only a link to a regular file is followed
// and read (2.5); every other kind gives 0.0 and is left as it was, and a dangling link's target
// is not created.
TEST(PsykraOffsets, OnlyARegularFileIsReadSoNothingBlocks) {
    for (const SpecialCase& c : kSpecials) {
        SCOPED_TRACE(c.name);
        TempDataRoot root;
        const QString path = root.file("Psykra/Psykra_Offsets.ini");
        if (!MakeSpecial(path, c.kind)) continue;
        if (c.kind == Special::LinkToFile) WriteBytes(LinkTarget(path), "[OFFSETS]\r\nHUMIDITY = 2.5\r\n");
        const std::string before = EntryType(path);
        const Psykra::Offsets o = Psykra::LoadOffsets(path.toStdString());
        EXPECT_EQ(o.humidity, c.kind == Special::LinkToFile ? 2.5 : 0.0);
        EXPECT_EQ(EntryType(path), before);
        if (c.kind == Special::DanglingLink) {
            EXPECT_EQ(EntryType(LinkTarget(path)), "none");
        }
    }
}

// The library finds the same data root as the programs, from the environment alone.
TEST(PsykraOffsets, DataRootIsTheProgramsDataRoot) {
    // The order the cases show: ORVALIS_DATA_ROOT wins, with its trailing slash dropped; otherwise
    // XDG_DATA_HOME plus /Orvalis; otherwise HOME plus /.local/share/Orvalis, again without a
    // doubled slash. An empty variable counts as unset.
    struct Case {
        const char* dataRoot;
        const char* xdgDataHome;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/orvalis-data/", "/xdg", "/home/op", "/srv/orvalis-data"},
        {nullptr, "/xdg/share", "/home/op", "/xdg/share/Orvalis"},
        {nullptr, nullptr, "/home/op", "/home/op/.local/share/Orvalis"},
        {"", "", "/home/op/", "/home/op/.local/share/Orvalis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Declared inside the loop, so each variable is restored at the end of every case, in
        // reverse order of setting.
        ScopedEnv root("ORVALIS_DATA_ROOT", c.dataRoot);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(Psykra::DataRoot(), c.expected);
        // Under the same environment the library and the programs' Paths must give the same root.
        EXPECT_EQ(Psykra::DataRoot(), Paths::DataRoot().toStdString());
        EXPECT_EQ(Psykra::OffsetsFilePath(), c.expected + "/Psykra/Psykra_Offsets.ini");
    }
}
