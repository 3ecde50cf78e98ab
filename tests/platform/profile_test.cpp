/*
 * Tests for the Profile functions that read and edit sectioned key=value files: reads by section
 * and key with a default and a buffer cut, edits that rewrite only what must change, several keys
 * written in one rewrite, a parse cache that must follow outside changes, and a guard on what kind
 * of file may be written. Each test builds its files in a fresh QTemporaryDir with WriteBytes and
 * compares the disk with ReadBytes byte for byte, so the CR LF line ends in the expected strings
 * are part of each check. Where a rewrite must fail, TextFile::SetFailRenameForTests(true) wraps
 * just the calls under test and is reset before any check runs.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/text_file.h"
#include "tests/support/special_files.h"
#include "tests/support/test_env.h"

namespace {

// A default-constructed QByteArray is null, while "" is only empty; the loops test isNull() so
// that a null case writes no file at all.
const QByteArray kNoFile;  // null: the file does not exist

// Every case below gives all seven fields, so the member defaults are never used; a {} for
// defaultValue is an empty default, not "<default>".
struct ReadCase {
    const char* what;
    QByteArray file;
    QString section, key;
    QString defaultValue = "<default>";
    // The result keeps at most bufferSize - 1 characters: 5 turns "abcdefghij" into "abcd", 100
    // keeps 99 of 120, and 0 gives "".
    int bufferSize = 256;
    QString expected;
};

// Besides the plain lookups, the cases pin trimming, quote removal before the cut, the three kinds
// of line end, ignored lines, first-match rules for repeated keys and sections, and Windows-1252
// decoding (0xB0 to °, 0x80 to €).
TEST(ProfileRead, FollowsThePrivateProfileRules) {
    const QString longValue(120, 'x');
    // clang-format off
    const ReadCase cases[] = {
        {"case-insensitive names", "[General]\r\nChillerPort=3\r\n", "GENERAL", "chillerport", {}, 256, "3"},
        {"blanks around names and values", "  [ General ]  \r\n  Sample ID  =   abc def \t\r\n", "General",
         "Sample ID", {}, 256, "abc def"},
        {"blanks around the caller's names", "[Test #1]\r\nDate/Time= 01-02-2026\r\n", " Test #1 ",
         "Date/Time ", {}, 256, "01-02-2026"},
        {"missing file", kNoFile, "General", "Port", "dflt", 256, "dflt"},
        {"missing key", "[General]\r\nPort=3\r\n", "General", "Baud", "dflt", 256, "dflt"},
        {"missing section", "[General]\r\nPort=3\r\n", "Other", "Port", "dflt", 256, "dflt"},
        {"trailing blanks of the default dropped", kNoFile, "A", "k", "dflt  ", 256, "dflt"},
        {"default cut to the buffer", kNoFile, "A", "k", "abcdef", 4, "abc"},
        {"empty value is not missing", "[A]\r\nk=\r\n", "A", "k", "dflt", 256, ""},
        {"value cut to buffer length", "[A]\r\nk=abcdefghij\r\n", "A", "k", {}, 5, "abcd"},
        {"100-character buffer gives 99", "[A]\r\nk=" + longValue.toLatin1() + "\r\n", "A", "k", {}, 100,
         longValue.left(99)},
        {"zero buffer", "[A]\r\nk=abc\r\n", "A", "k", {}, 0, ""},
        {"value with equals signs", "[A]\r\nk=a=b\r\n", "A", "k", {}, 256, "a=b"},
        {"quotes removed, inner blanks kept", "[A]\r\nk= \"  padded  \" \r\n", "A", "k", {}, 256, "  padded  "},
        {"one pair of quotes only", "[A]\r\nk=\"\"x\"\"\r\n", "A", "k", {}, 256, "\"x\""},
        {"unmatched quote kept", "[A]\r\nk=\"abc\r\n", "A", "k", {}, 256, "\"abc"},
        {"lone quote kept", "[A]\r\nk=\"\r\n", "A", "k", {}, 256, "\""},
        {"quotes removed before the cut", "[A]\r\nk=\"abcdef\"\r\n", "A", "k", {}, 4, "abc"},
        {"LF line ends", "[A]\nk=v\n[B]\nk=w\n", "B", "K", {}, 256, "w"},
        {"no final line end", "[A]\r\nk=v", "A", "k", {}, 256, "v"},
        {"lone CR ends a line", "[A]\rk=v\r[B]\rk=w", "A", "k", {}, 256, "v"},
        {"line without equals sign ignored", "[A]\r\nk\r\n", "A", "k", "dflt", 256, "dflt"},
        {"comment ignored", "[A]\r\n;k=v\r\n", "A", ";k", "dflt", 256, "dflt"},
        {"lines before the first section ignored", "k=v\r\n[A]\r\n", "A", "k", "dflt", 256, "dflt"},
        {"first of two equal keys", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", {}, 256, "1"},
        {"first of two equal sections", "[A]\r\nk=1\r\n[B]\r\n[a]\r\nk=2\r\nj=3\r\n", "A", "j", "dflt", 256,
         "dflt"},
        {"key of the next section not taken", "[A]\r\n[B]\r\nk=1\r\n", "A", "k", "dflt", 256, "dflt"},
        {"Windows-1252 text", "[A]\r\nT=25 \xB0" "C \x80\r\n", "A", "t", {}, 256, QString::fromUtf8("25 °C €")},
        {"non-breaking space is no blank", "[A]\r\nk=\xA0x\xA0\r\n", "A", "k", {}, 256,
         QString(QChar(0xA0)) + "x" + QChar(0xA0)},
    };
    // clang-format on
    for (const ReadCase& c : cases) {
        // A directory per case, so no case reads a file left by another and the missing-file cases
        // really find nothing.
        QTemporaryDir dir;
        const QString path = dir.filePath("read.ini");
        if (!c.file.isNull()) WriteBytes(path, c.file);
        EXPECT_EQ(Profile::GetString(path, c.section, c.key, c.defaultValue, c.bufferSize), c.expected)
            << c.what;
        // Read among other keys, with no default, the key reads the same.
        const QString alone = Profile::GetString(path, c.section, c.key, QString(), c.bufferSize);
        // value(1) is the answer for c.key, the middle of the three names; it must equal the
        // single read without a default, even where c.key is itself "k" and is asked for twice.
        EXPECT_EQ(Profile::GetStrings(path, c.section, {"Other", c.key, "k"}, c.bufferSize).value(1), alone)
            << c.what;
    }
}

// Selects which edit call the loop below makes for a case.
enum class Op { Write, DeleteKey, DeleteSection };

struct EditCase {
    const char* what;
    QByteArray before;
    Op op;
    QString section, key, value;
    QByteArray after;
    QString readBack;  // GetString of section/key afterwards
};

// A found key keeps its own spelling and the blanks before its '=', and only the text after '=' is
// replaced ("Key = old" becomes "Key =new"). The value is written as given and trimmed only on
// reading. A character Windows-1252 lacks, such as Ω, is stored as '?', and CR or LF inside a
// value become blanks, so the value cannot start a new line.
TEST(ProfileEdit, ChangesOnlyWhatItMust) {
    // clang-format off
    const EditCase cases[] = {
        {"new file", kNoFile, Op::Write, "General", "Port", "3", "[General]\r\nPort=3\r\n", "3"},
        {"update in place keeps everything else",
         "; station\r\n[A]\r\nx=1\r\nKey = old\r\nnote without equals\r\ny=2\r\n[B]\r\nkey=b\r\n", Op::Write,
         "a", "KEY", "new", "; station\r\n[A]\r\nx=1\r\nKey =new\r\nnote without equals\r\ny=2\r\n[B]\r\nkey=b\r\n",
         "new"},
        {"new key at the end of its section", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", Op::Write, "A", "z", "3",
         "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n", "3"},
        {"new key into an empty section", "[A]\r\n[B]\r\ny=2\r\n", Op::Write, "A", "z", "3",
         "[A]\r\nz=3\r\n[B]\r\ny=2\r\n", "3"},
        {"new section at the end of the file", "top\r\n[A]\r\nx=1\r\n", Op::Write, "B", "y", "2",
         "top\r\n[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "2"},
        {"value written as given", "[A]\r\n", Op::Write, "A", "Sample ID", " abc", "[A]\r\nSample ID= abc\r\n",
         "abc"},
        {"names found trimmed, blanks behind a key kept", kNoFile, Op::Write, " A ", " Date/Time ", "x",
         "[A]\r\nDate/Time =x\r\n", "x"},
        {"a key keeps its spelling in the file", "[A]\r\n  Date/Time =1\r\n", Op::Write, "a", "date/time", "2",
         "[A]\r\nDate/Time =2\r\n", "2"},
        {"LF file rewritten with CR LF", "[A]\nx=1\n", Op::Write, "A", "x", "2", "[A]\r\nx=2\r\n", "2"},
        {"missing final line end", "[A]\r\nx=1", Op::Write, "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n", "2"},
        {"Windows-1252 on disk", kNoFile, Op::Write, "A", "T", QString::fromUtf8("25 °C ‘q’ Ω"),
         "[A]\r\nT=25 \xB0" "C \x91q\x92 ?\r\n",
         QString::fromUtf8("25 °C ‘q’ ?")},
        {"line breaks in a value become blanks", kNoFile, Op::Write, "A", "k", "a\r\n[B]", "[A]\r\nk=a  [B]\r\n",
         "a  [B]"},
        {"quoted value", kNoFile, Op::Write, "A", "k", "\" x \"", "[A]\r\nk=\" x \"\r\n", " x "},
        {"delete key", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nx=3\r\n", Op::DeleteKey, "a", "X", {},
         "[A]\r\ny=2\r\n[B]\r\nx=3\r\n", "<none>"},
        {"delete key and its repeats", "[A]\r\nx=1\r\nX=2\r\n", Op::DeleteKey, "A", "x", {}, "[A]\r\n", "<none>"},
        {"delete missing key", "[A]\r\nx=1\r\n", Op::DeleteKey, "A", "y", {}, "[A]\r\nx=1\r\n", "<none>"},
        {"delete section with its comments", "top\r\n[A]\r\nx=1\r\n;c\r\n[B]\r\ny=2\r\n", Op::DeleteSection, "a",
         {}, {}, "top\r\n[B]\r\ny=2\r\n", "<none>"},
        {"delete section and its repeats", "[A]\r\nx=1\r\n[B]\r\n[a]\r\nx=2\r\n", Op::DeleteSection, "A", "x",
         {}, "[B]\r\n", "<none>"},
    };
    // clang-format on
    for (const EditCase& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("edit.ini");
        if (!c.before.isNull()) WriteBytes(path, c.before);
        // This read caches a parse of the file before the edit; the read-back at the end would
        // show the old value if an edit left that parse in place.
        Profile::GetString(path, "A", "x");  // the edit must also refresh a cached parse
        bool ok = false;
        switch (c.op) {
            case Op::Write:
                ok = Profile::WriteString(path, c.section, c.key, c.value);
                break;
            case Op::DeleteKey:
                ok = Profile::DeleteKey(path, c.section, c.key);
                break;
            case Op::DeleteSection:
                ok = Profile::DeleteSection(path, c.section);
                break;
        }
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(ReadBytes(path), c.after) << c.what;
        EXPECT_EQ(Profile::GetString(path, c.section, c.key, "<none>"), c.readBack) << c.what;
    }
}

// The five entries hold two for A/x, "x"=2 and then "a"/"X"=6, and the last one wins. A gets w
// appended after its last key, and the new section B goes at the end of the file.
TEST(ProfileEdit, SeveralKeysInOneRewriteAllOrNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("VEVUravized.dat");
    const QByteArray before("; notes\r\n[A]\r\nx=1\r\nkept=yes\r\n");
    WriteBytes(path, before);
    const std::vector<Profile::Entry> entries = {
        {"A", "x", "2"}, {"B", "y", "3"}, {"B", "z", "4"}, {"A", "w", "5"}, {"a", "X", "6"}};
    TextFile::SetFailRenameForTests(true);
    // The variable holds what WriteStrings returned: with the rename failing, the call must return
    // false and leave every byte of the file as it was.
    const bool failed = Profile::WriteStrings(path, entries);
    TextFile::SetFailRenameForTests(false);
    EXPECT_FALSE(failed);
    EXPECT_EQ(ReadBytes(path), before);
    ASSERT_TRUE(Profile::WriteStrings(path, entries));
    EXPECT_EQ(ReadBytes(path), "; notes\r\n[A]\r\nx=6\r\nkept=yes\r\nw=5\r\n[B]\r\ny=3\r\nz=4\r\n");
    EXPECT_EQ(Profile::GetString(path, "B", "z"), "4");
    // One entry with an empty section name makes the whole call fail, so the valid A/x=7 beside it
    // is not written either and x still reads 6.
    EXPECT_FALSE(Profile::WriteStrings(path, {{"A", "x", "7"}, {"", "k", "v"}}));
    EXPECT_EQ(Profile::GetString(path, "A", "x"), "6");
}

// Several keys written at once give, byte for byte, what writing them one after the
// other gives, also where names are odd and sections or keys come twice.
TEST(ProfileEdit, SeveralKeysAtOnceAreTheKeysOneAfterTheOther) {
    // Each case is applied in memory only: Document::Parse, then WithValues for the one rewrite
    // and WithValuesOneByOne for the entries applied in turn, and the two results must be equal.
    struct Case {
        const char* what;
        QByteArray file;
        std::vector<Profile::Entry> entries;
    };
    const QByteArray notes("; notes\r\n[A]\r\nx=1\r\nkept=yes\r\n\r\n[C]\r\nq=1\r\n; end\r\n");
    const Case cases[] = {
        {"new keys and sections between replaced ones",
         notes,
         {{"A", "x", "2"},
          {"B", "y", "3"},
          {"A", "w", "5"},
          {"C", "r", "1"},
          {"B", "z", "4"},
          {"a", "X", "6"},
          {"A", "w", "7"},
          {"b ", " y", "8"}}},
        {"nothing changes", notes, {{"A", "x", "1"}, {"a", "KEPT", "yes"}}},
        {"a value changed and back", notes, {{"A", "x", "2"}, {"A", "x", "1"}}},
        {"names that read back otherwise",
         notes,
         {{"A", "k=v", "1"}, {"A", ";c", "2"}, {"[x", "k", "3"}, {"a]b", "k", "4"}, {"A", "[y]", "5"}}},
        {"a replaced line that reads as a section", "[A]\r\n[k=1\r\n", {{"A", "[k", "x]"}, {"A", "n", "1"}}},
        {"line breaks and blanks in the texts",
         notes,
         {{"A\r\n", " x ", "a\r\nb"}, {"New\nOne", "k\r", " v "}, {"New One", "k ", "w"}}},
        {"sections and keys twice",
         "[A]\r\nx=1\r\nx=2\r\n[B]\r\n[a]\r\nx=3\r\n",
         {{"A", "x", "9"}, {"A", "y", "8"}, {"B", "z", "7"}}},
        {"lines before the first section, LF and no last line end",
         "top=1\n\n[A]\nx=1",
         {{"A", "x", "2"}, {"A", "y", "3"}, {"Z", "z", "4"}}},
        {"an empty file", "", {{"A", "x", "1"}, {"B", "", ""}, {"A", "y", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The comparison covers names that could read back as a section, comment or key=value
        // split, and line breaks in names and values. It also covers repeated sections, LF files
        // with no final line end, and an empty file.
        const Profile::Document doc = Profile::Document::Parse(c.file);
        EXPECT_EQ(doc.WithValues(c.entries), doc.WithValuesOneByOne(c.entries));
    }
    // Worked through the first case: x ends at 6 and w at 7, since the last entry for a key wins.
    // The new w goes after kept=yes, before the blank line. r=1 goes after "; end", the last line
    // of C. B is added at the end, where "b "/" y" trimmed replaces y=3 with 8.
    EXPECT_EQ(Profile::Document::Parse(notes).WithValues(cases[0].entries),
              QByteArray("; notes\r\n[A]\r\nx=6\r\nkept=yes\r\nw=7\r\n\r\n[C]\r\nq=1\r\n; end\r\nr=1\r\n"
                         "[B]\r\ny=8\r\nz=4\r\n"));
    // WithValues gives nullopt when the entries leave the text as it was, here A/x=1 and
    // a/KEPT=yes, which both already hold those values.
    EXPECT_EQ(Profile::Document::Parse(notes).WithValues(cases[1].entries), std::nullopt);
}

// Deleting from a file that does not exist succeeds as a no-op and must not leave an empty file
// behind.
TEST(ProfileEdit, DeletingFromAMissingFileCreatesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("none.ini");
    EXPECT_TRUE(Profile::DeleteKey(path, "A", "k"));
    EXPECT_TRUE(Profile::DeleteSection(path, "A"));
    EXPECT_FALSE(QFile::exists(path));
}

// A missing directory is not created. An empty section name or a key that is only blanks is
// refused, and none of these calls creates a.ini.
TEST(ProfileEdit, RefusesWhatItCannotWrite) {
    QTemporaryDir dir;
    EXPECT_FALSE(Profile::WriteString(dir.filePath("missing/Orvalis.ini"), "General", "Port", "3"));
    EXPECT_FALSE(QDir(dir.filePath("missing")).exists());
    EXPECT_FALSE(Profile::WriteString(dir.filePath("a.ini"), "", "k", "v"));
    EXPECT_FALSE(Profile::WriteString(dir.filePath("a.ini"), "A", "  ", "v"));
    EXPECT_FALSE(QFile::exists(dir.filePath("a.ini")));
}

// The cache was filled with 1234 first. After the failed write and delete, both the file and the
// cached answer must still give 1234, so a failed rewrite must not update the cache.
TEST(ProfileEdit, FailedRewriteKeepsFileAndCache) {
    QTemporaryDir dir;
    const QString path = dir.filePath("VEVUravized.dat");
    const QByteArray old("[SysParams]\r\nSerialNumber=1234\r\n");
    WriteBytes(path, old);
    ASSERT_EQ(Profile::GetString(path, "SysParams", "SerialNumber"), "1234");
    TextFile::SetFailRenameForTests(true);
    const bool written = Profile::WriteString(path, "SysParams", "SerialNumber", "99");
    const bool deleted = Profile::DeleteSection(path, "SysParams");
    TextFile::SetFailRenameForTests(false);
    EXPECT_FALSE(written);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(Profile::GetString(path, "SysParams", "SerialNumber"), "1234");
}

// Each step changes the file without going through Profile, and the next read must show the new
// contents.
TEST(ProfileCache, SeesChangesMadeBehindItsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Orvalis.ini");
    WriteBytes(path, "[General]\r\nPort=3\r\n");
    ASSERT_EQ(Profile::GetString(path, "General", "Port"), "3");

    // "12" makes the file one byte longer, so a change in size alone shows the cached parse is out
    // of date.
    WriteBytes(path, "[General]\r\nPort=12\r\n");  // other size
    EXPECT_EQ(Profile::GetString(path, "General", "Port"), "12");

    // Same size, written in place: the modification time tells.
    {
        // "Port=47" is as long as "Port=12", so size cannot tell. The modification time is set 5
        // seconds ahead so it surely differs from the previous write's time, even where both
        // writes fall in the same clock tick.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write("[General]\r\nPort=47\r\n");
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    }
    EXPECT_EQ(Profile::GetString(path, "General", "Port"), "47");

    QFile::remove(path);
    EXPECT_EQ(Profile::GetString(path, "General", "Port", "gone"), "gone");
    EXPECT_TRUE(Profile::SectionNames(path).isEmpty());
}

// Fifty files are written, then all are read twice in turn. The second round reads each file again
// after 49 others, so answers must not mix between files.
TEST(ProfileCache, ManyFilesReadInTurn) {
    QTemporaryDir dir;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 50; ++i) {
            const QString path = dir.filePath(QString("Macro%1.txt").arg(i));
            if (round == 0) {
                ASSERT_TRUE(Profile::WriteString(path, "Macro", "Number", QString::number(i)));
            }
            ASSERT_EQ(Profile::GetString(path, "Macro", "Number"), QString::number(i));
        }
    }
}

TEST(ProfileCache, OneFileWhateverItsPathSpelling) {
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The current directory is restored before the asserts, because a failing ASSERT returns at
    // once and would leave it changed for later tests.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QDir(dir.path()).mkdir("sub");
    const bool written = Profile::WriteString("settings.ini", "A", "k", "1");
    const QString viaRelative = Profile::GetString("sub/../settings.ini", "A", "k");
    QDir::setCurrent(previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(viaRelative, "1");
    // The same file is reached through a relative path, a path with "sub/..", and a clean absolute
    // path. Each write must be seen by a read under another spelling.
    ASSERT_TRUE(Profile::WriteString(dir.path() + "/sub/../settings.ini", "A", "k", "2"));
    EXPECT_EQ(Profile::GetString(dir.filePath("settings.ini"), "A", "k"), "2");
}

TEST(ProfileNames, ListsSectionsAndKeysInFileOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath("TestData_TIM.txt");
    // "lead=1" comes before any section and is ignored. "note" has no '=' and ";c=1" is a comment,
    // so neither is a key. r repeats R without case and is not listed again. [test #2] repeats
    // Test #2 and adds neither a section nor its key X.
    WriteBytes(
        path,
        "lead=1\r\n[Test #2]\r\nR=1\r\nnote\r\n;c=1\r\nRA = 2\r\nr=3\r\n[Test #1]\r\n[test #2]\r\nX=9\r\n");
    EXPECT_EQ(Profile::SectionNames(path), (QStringList{"Test #2", "Test #1"}));
    EXPECT_EQ(Profile::KeyNames(path, "TEST #2"), (QStringList{"R", "RA"}));
    EXPECT_TRUE(Profile::KeyNames(path, "Test #1").isEmpty());
    EXPECT_TRUE(Profile::KeyNames(path, "Test #3").isEmpty());
    EXPECT_TRUE(Profile::SectionNames(dir.filePath("missing.txt")).isEmpty());
}

// 300 sections of 10 keys each, so 3000 lookups. Each value, such as " 1.1", is written after a
// blank and read back trimmed, and the names are asked for in lower case.
TEST(ProfileRead, ReadsEveryKeyOfALargeFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big_TIM.txt");
    QStringList lines;
    for (int s = 1; s <= 300; ++s) {
        lines << QString("[Test #%1]").arg(s);
        for (int k = 1; k <= 10; ++k) lines << QString("Key %1= %2.%3").arg(k).arg(s).arg(k);
    }
    ASSERT_TRUE(TextFile::RewriteLines(path, lines));
    for (int s = 1; s <= 300; ++s) {
        for (int k = 1; k <= 10; ++k) {
            ASSERT_EQ(Profile::GetString(path, QString("test #%1").arg(s), QString("key %1").arg(k)),
                      QString("%1.%2").arg(s).arg(k));
        }
    }
}

// MakeSpecial may be unable to make some kinds here, and those kinds are skipped. A read through a
// link to a file sees that file's "target" value, while every write or delete is refused with the
// kind's own reason. ExpectUntouched then compares the entry with the type recorded before.
TEST(ProfileGuard, WritesOnlyRegularFilesAndReadsThemAlsoThroughALink) {
    for (const SpecialCase& c : kSpecials) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Orvalis.ini");
        if (!MakeSpecial(path, c.kind)) continue;
        const std::string before = EntryType(path);
        EXPECT_EQ(Profile::GetString(path, "A", "k", "none"),
                  c.kind == Special::LinkToFile ? "target" : "none")
            << c.name;
        QString why;
        EXPECT_FALSE(Profile::WriteString(path, "A", "k", "new", &why)) << c.name;
        EXPECT_EQ(why, c.writeRefusal) << c.name;
        EXPECT_FALSE(Profile::DeleteKey(path, "A", "k")) << c.name;
        ExpectUntouched(path, c, before);
    }
}

}  // namespace
