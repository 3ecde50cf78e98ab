/*
 * Tests the text-file layer: code-page 1252 conversion in both directions, CR LF line writing,
 * whole-file rewrites that either fully replace the file or leave it exactly as it was, line
 * reading, the read-only permission bits, case-blind name lookup and wildcard listing, and refusal
 * to read or write anything that is not a regular file. Each test works inside its own
 * QTemporaryDir. The rename-failure switch and the file-size limit are process-wide conditions.
 * Each is undone before the next write that needs real behaviour.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "platform/profile.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/special_files.h"
#include "tests/support/test_env.h"

namespace {

// One text and the exact bytes the code page gives it, checked in both directions.
struct Cp1252Case {
    QString text;
    QByteArray bytes;
};

TEST(TextFileCp1252, EncodesAndDecodesTheCodePage) {
    const Cp1252Case cases[] = {
        {"plain ASCII 0-9", "plain ASCII 0-9"},
        {QString::fromUtf8("€"), "\x80"},
        {QString::fromUtf8("‘’“”"), "\x91\x92\x93\x94"},
        {QString::fromUtf8("25 °C"),
         "25 \xB0"
         "C"},
        {QString::fromUtf8("±µ²"), "\xB1\xB5\xB2"},
        {QString::fromUtf8("Ÿÿé"), "\x9F\xFF\xE9"},
        {QString::fromUtf8("–—…™"), "\x96\x97\x85\x99"},
        {QString(QChar(0x81)) + QChar(0x8D) + QChar(0x9D), "\x81\x8D\x9D"},  // undefined in the code page
    };
    // Both directions are checked for every case, so a mapping that works only one way fails here.
    for (const Cp1252Case& c : cases) {
        EXPECT_EQ(TextFile::EncodeCp1252(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(TextFile::DecodeCp1252(c.bytes), c.text) << c.text.toStdString();
    }
}

TEST(TextFileCp1252, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(TextFile::EncodeCp1252(QString::fromUtf8("Ω≈")), "??");
    // The emoji is two UTF-16 units but yields a single mark, so the encoder works per character
    // rather than per unit.
    EXPECT_EQ(TextFile::EncodeCp1252(QString::fromUtf8("a😀b")), "a?b");  // one mark per character
    EXPECT_EQ(TextFile::EncodeCp1252(QString(QChar(0x80))), "?");        // the control, not the euro sign
}

// All 256 bytes, including the undefined ones such as \x81, must come back unchanged, so no byte
// is ever lost to a question mark.
TEST(TextFileCp1252, EveryByteSurvivesDecodeAndEncode) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    EXPECT_EQ(TextFile::EncodeCp1252(TextFile::DecodeCp1252(all)), all);
}

TEST(TextFileWrite, AppendsLinesWithCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    // Text is stored in the code page and each line gets CR LF. An empty line in AppendLines
    // writes a bare CR LF.
    ASSERT_TRUE(TextFile::AppendLine(path, QString::fromUtf8("T = 25 °C")));
    ASSERT_TRUE(TextFile::AppendLines(path, {"second", ""}));
    EXPECT_EQ(ReadBytes(path), QByteArray("T = 25 \xB0"
                                          "C\r\nsecond\r\n\r\n"));
    // The appender creates no missing folder and reports false instead.
    EXPECT_FALSE(TextFile::AppendLine(dir.filePath("missing/log.txt"), "x"));
}

TEST(TextFileWrite, RewriteReplacesTheWholeFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("hours.txt");
    // The old content is longer than the new, so the check also proves the file is truncated
    // rather than overwritten in place.
    WriteBytes(path, "old content that is longer than the new\r\n");
    ASSERT_TRUE(TextFile::RewriteLines(path, {"a", QString::fromUtf8("€")}));
    EXPECT_EQ(ReadBytes(path), QByteArray("a\r\n\x80\r\n"));
    ASSERT_TRUE(TextFile::RewriteBytes(path, "raw"));
    EXPECT_EQ(ReadBytes(path), QByteArray("raw"));
    EXPECT_FALSE(TextFile::RewriteBytes(dir.filePath("missing/hours.txt"), "x"));
    // A failed rewrite creates no folder on the way.
    EXPECT_FALSE(QDir(dir.filePath("missing")).exists());
}

TEST(TextFileWrite, FailedRewriteLeavesTheOldFileAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath("power.txt");
    const QByteArray old("line 1\r\nline \xB0 2\r\n");
    WriteBytes(path, old);
    // Makes the final rename fail. The switch is turned off right after the two writes, so no
    // later write in the process sees failing renames.
    TextFile::SetFailRenameForTests(true);
    const bool linesWritten = TextFile::RewriteLines(path, {"new"});
    const bool bytesWritten = TextFile::RewriteBytes(path, "new");
    TextFile::SetFailRenameForTests(false);
    EXPECT_FALSE(linesWritten);
    EXPECT_FALSE(bytesWritten);
    EXPECT_EQ(ReadBytes(path), old);
    // Only the original name is left in the directory, so the temporary written for the rewrite is
    // removed when the rename fails.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"power.txt"});  // no temporary left
}

// A full disk or a file-size limit cuts a write short without an error of its own: the
// part written must never replace the good file. Each whole-file writer of this layer,
// with a limit between the old file's size and the new one's.
TEST(TextFileWrite, ARewriteCutShortKeepsTheOldFileAndSaysWhy) {
    // The old file is 31 header bytes plus 2000, so 2031 bytes. With the limit at 2131, every
    // writer's 8000-character content crosses it partway through.
    const QByteArray old = QByteArray("[SysParams]\r\nTesterModel=9121\r\n") + QByteArray(2000, 'o');
    const QString big(8000, 'n');
    // Each writer is wrapped in the same signature so that one loop checks the raw, line and
    // profile paths alike.
    const std::pair<const char*, std::function<bool(const QString&, QString*)>> writers[] = {
        {"bytes", [&](const QString& path,
                      QString* why) { return TextFile::RewriteBytes(path, big.toLatin1(), why); }},
        {"lines",
         [&](const QString& path, QString* why) {
             // Two 8000-character lines plus their line ends make 16004 bytes.
             return TextFile::RewriteLines(path, {big, big}, why);
         }},
        {"profile key",
         [&](const QString& path, QString* why) {
             return Profile::WriteString(path, "SysParams", "Batch", big, why);
         }},
        {"profile keys",
         [&](const QString& path, QString* why) {
             return Profile::WriteStrings(path, {{"SysParams", "A", big}, {"ScaleData", "B", big}}, why);
         }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString path = dir.filePath("VEVUravized.dat");
        WriteBytes(path, old);
        QString why;
        bool written = true;
        {
            // The limit lasts only for this block, so the second write below has room again.
            const FileSizeLimit full(rlim_t(old.size() + 100));
            written = write(path, &why);
        }
        EXPECT_FALSE(written);
        // The cut-short write is reported with the system's message for an over-limit write, not
        // taken as a short count.
        EXPECT_EQ(why, "File too large");
        EXPECT_EQ(ReadBytes(path), old);
        // Hidden entries are listed too, so a dot-named temporary left behind would also fail the
        // check.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"VEVUravized.dat"});
        // Clearing the cache makes the next read come from disk, not from a value the failed write
        // may have left cached.
        Profile::ClearCache();
        EXPECT_EQ(Profile::GetString(path, "SysParams", "TesterModel"), "9121");

        // With room again the same write goes through.
        ASSERT_TRUE(write(path, &why)) << why.toStdString();
        // At least 8000 bytes shows the new content actually landed.
        EXPECT_GE(ReadBytes(path).size(), 8000);
    }
}

struct ReadCase {
    QByteArray bytes;
    QStringList lines;
};

TEST(TextFileRead, SplitsCrLfAndLfLines) {
    const ReadCase cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},  // no final line end
        {"a\r\n\r\nb\n", {"a", "", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {"x\ry\r\n", {"x\ry"}},  // a lone CR is no line end
        {"25 \xB0"
         "C\r\n",
         {QString::fromUtf8("25 °C")}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("in.txt");
    for (const ReadCase& c : cases) {
        WriteBytes(path, c.bytes);
        // Pre-filled with "stale" to show that ReadLines replaces the list rather than appending
        // to it.
        QStringList lines{"stale"};
        ASSERT_TRUE(TextFile::ReadLines(path, lines));
        EXPECT_EQ(lines, c.lines) << c.bytes.toStdString();
    }
    // On a missing file the list is emptied as well as false being returned.
    QStringList lines{"stale"};
    EXPECT_FALSE(TextFile::ReadLines(dir.filePath("missing.txt"), lines));
    EXPECT_TRUE(lines.isEmpty());
}

// Setting read-only clears all three write bits. Clearing it adds back only the owner's bit, as in
// 0444 to 0644 and 0555 to 0755. Both directions drop the set-id and sticky bits, as in 04755 to
// 0555 and 01666 to 0666.
TEST(TextFileAttributes, ReadOnlyTakesAndGivesBackWritePermission) {
    struct Case {
        mode_t before;
        bool readOnly;
        mode_t after;
    };
    const Case cases[] = {
        {0644, true, 0444},  {0666, true, 0444},   {0755, true, 0555},  {0444, true, 0444},
        {0444, false, 0644}, {0400, false, 0600},  {0644, false, 0644}, {0555, false, 0755},
        {04755, true, 0555}, {01666, false, 0666},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("MacroTest_Eng.dat");
    WriteBytes(path, "[A]\r\n");
    const QByteArray native = QFile::encodeName(path);
    for (const Case& c : cases) {
        ASSERT_EQ(::chmod(native.constData(), c.before), 0);
        EXPECT_TRUE(TextFile::SetReadOnly(path, c.readOnly));
        struct stat st;
        ASSERT_EQ(::stat(native.constData(), &st), 0);
        // The 07777 mask keeps the permission and special bits and drops the file-type bits.
        EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << c.before << (c.readOnly ? " set" : " cleared");
    }
    EXPECT_FALSE(TextFile::SetReadOnly(dir.filePath("missing.dat"), true));
}

// When both a.txt and A.txt exist, each spelling finds itself. A name with no match comes back
// joined to the folder as given, even when the folder is missing. A trailing slash on the folder
// is not doubled.
TEST(TextFileNames, FindNoCaseMatchesWithoutRegardToCase) {
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    QDir(dir).mkdir("LogFiles");
    WriteBytes(dir + "/Attention.wav", "");
    WriteBytes(dir + "/a.txt", "");
    WriteBytes(dir + "/A.txt", "");
    EXPECT_EQ(TextFile::FindNoCase(dir, "Logfiles"), dir + "/LogFiles");
    EXPECT_EQ(TextFile::FindNoCase(dir, "attention.WAV"), dir + "/Attention.wav");
    EXPECT_EQ(TextFile::FindNoCase(dir, "A.txt"), dir + "/A.txt");  // the exact spelling first
    EXPECT_EQ(TextFile::FindNoCase(dir, "a.txt"), dir + "/a.txt");
    EXPECT_EQ(TextFile::FindNoCase(dir, "New.txt"), dir + "/New.txt");
    EXPECT_EQ(TextFile::FindNoCase(dir + "/", "logfiles"), dir + "/LogFiles");
    EXPECT_EQ(TextFile::FindNoCase(dir + "/nowhere", "x.txt"), dir + "/nowhere/x.txt");
}

struct ListCase {
    const char* pattern;
    QStringList names;
};

// Results are full paths, files only, sorted without regard to case, so other.zip comes before
// README, which a case-sensitive sort would reverse. "*.*" also matches README, which has no dot.
TEST(TextFileNames, ListNoCaseMatchesWildcardsSortedFilesOnly) {
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    for (const char* name :
         {"orvalis2.zip", "Orvalis1.ZIP", "other.zip", "Orvalis3.txt", "README", "Test[1].txt"})
        WriteBytes(dir + "/" + name, "");
    QDir(dir).mkdir("Orvalis4.zip");  // a folder, never listed
    const ListCase cases[] = {
        {"orvalis*.zip", {"Orvalis1.ZIP", "orvalis2.zip"}},
        {"ORVALIS?.*", {"Orvalis1.ZIP", "orvalis2.zip", "Orvalis3.txt"}},
        {"*.*", {"Orvalis1.ZIP", "orvalis2.zip", "Orvalis3.txt", "other.zip", "README", "Test[1].txt"}},
        {"*", {"Orvalis1.ZIP", "orvalis2.zip", "Orvalis3.txt", "other.zip", "README", "Test[1].txt"}},
        {"test[1].TXT", {"Test[1].txt"}},  // brackets are plain characters
        {"*.htm", {}},
        {"readme", {"README"}},
    };
    for (const ListCase& c : cases) {
        QStringList expected;
        for (const QString& n : c.names) expected.append(dir + "/" + n);
        EXPECT_EQ(TextFile::ListNoCase(dir, c.pattern), expected) << c.pattern;
    }
    // A missing folder gives an empty list.
    EXPECT_TRUE(TextFile::ListNoCase(dir + "/nowhere", "*").isEmpty());
}

TEST(TextFileGuard, NeverWritesThroughOrOverWhatIsNoRegularFile) {
    for (const SpecialCase& c : kSpecials) {
        for (const bool append : {false, true}) {
            SCOPED_TRACE(append ? "append" : "rewrite");
            QTemporaryDir dir;
            const QString path = dir.filePath("hours.txt");
            // Kinds the test process cannot create are skipped.
            if (!MakeSpecial(path, c.kind)) continue;
            const std::string before = EntryType(path);
            QString why;
            const bool written = append ? TextFile::AppendLine(path, "new", &why)
                                        : TextFile::RewriteLines(path, {"new"}, &why);
            EXPECT_FALSE(written) << c.name;
            EXPECT_EQ(why, c.writeRefusal) << c.name;
            // Refusal gives the same reason the failed write did, so a caller can check before
            // writing.
            EXPECT_EQ(TextFile::Refusal(path, TextFile::Use::Write), c.writeRefusal) << c.name;
            ExpectUntouched(path, c, before);
        }
    }
}

TEST(TextFileGuard, ReadsOnlyRegularFilesThemselvesOrThroughALink) {
    // An empty reason means the read is allowed. at() throws for any kind in kSpecials missing
    // from this map, so every kind must be listed here.
    const std::map<Special, QString> reasons = {
        {Special::LinkToFile, ""},
        {Special::DanglingLink, "it does not exist"},
        {Special::LinkToDevice, "it is a device"},
        {Special::Device, "it is a device"},
        {Special::Folder, "it is a folder"},
        {Special::Fifo, "it is a FIFO"},
    };
    for (const SpecialCase& c : kSpecials) {
        QTemporaryDir dir;
        const QString path = dir.filePath("hours.txt");
        if (!MakeSpecial(path, c.kind)) continue;
        QStringList lines{"stale"};
        QString why;
        const bool read = TextFile::ReadLines(path, lines, &why);
        EXPECT_EQ(read, c.kind == Special::LinkToFile) << c.name;
        EXPECT_EQ(why, reasons.at(c.kind)) << c.name;
        EXPECT_EQ(TextFile::Refusal(path, TextFile::Use::Read), reasons.at(c.kind)) << c.name;
        // A link to a regular file reads the target's lines. Every refusal leaves the list empty.
        const QStringList expected =
            c.kind == Special::LinkToFile ? QStringList{"[A]", "k=target"} : QStringList();
        EXPECT_EQ(lines, expected) << c.name;
    }
}

}  // namespace
