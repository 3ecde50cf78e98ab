#pragma once
// Entries that are no regular file, put where the program expects one of its files:
// the program must neither write through them nor replace them, and never block on them.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>

#include "tests/support/test_env.h"

enum class Special { LinkToFile, DanglingLink, LinkToDevice, Device, Folder, Fifo };

struct SpecialCase {
    Special kind;
    const char* name;
    const char* writeRefusal;  // the reason a write is refused
};

// The FIFO last: code that opens it blocks, and the cases before it have reported by then.
inline constexpr SpecialCase kSpecials[] = {
    {Special::LinkToFile, "a link to a file", "it is a link"},
    {Special::DanglingLink, "a link to nothing", "it is a link"},
    {Special::LinkToDevice, "a link to a device", "it is a link"},
    {Special::Device, "a device", "it is a device"},
    {Special::Folder, "a folder", "it is a folder"},
    {Special::Fifo, "a FIFO", "it is a FIFO"},
};

// The file a link to a file points at, and what it holds.
inline QString LinkTarget(const QString& path) { return path + ".target"; }
inline const QByteArray kTargetBytes = "[A]\r\nk=target\r\n";

// Makes the entry at path. False when it cannot be made here (a device node needs
// root); the case is then left out.
inline bool MakeSpecial(const QString& path, Special kind) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
        case Special::LinkToFile:
            WriteBytes(LinkTarget(path), kTargetBytes);
            return ::symlink(QFile::encodeName(LinkTarget(path)).constData(), native.constData()) == 0;
        case Special::DanglingLink:
            return ::symlink(QFile::encodeName(LinkTarget(path)).constData(), native.constData()) == 0;
        case Special::LinkToDevice:  // never to the system's own node, which a faulty writer would replace
            return MakeSpecial(LinkTarget(path), Special::Device) &&
                   ::symlink(QFile::encodeName(LinkTarget(path)).constData(), native.constData()) == 0;
        case Special::Device:  // a null device: harmless should anything reach it
            return ::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        case Special::Folder:
            return QDir().mkdir(path);
        case Special::Fifo:
            return ::mkfifo(native.constData(), 0666) == 0;
    }
    return false;
}

// What lies at path itself: "file", "link", "device", "folder", "fifo", "other" or "none".
inline std::string EntryType(const QString& path) {
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return "none";
    if (S_ISREG(st.st_mode)) return "file";
    if (S_ISLNK(st.st_mode)) return "link";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "device";
    if (S_ISDIR(st.st_mode)) return "folder";
    if (S_ISFIFO(st.st_mode)) return "fifo";
    return "other";
}

// Nothing changed at path: the same kind of entry, a link's target as it was, and no
// target made for a link to nothing.
inline void ExpectUntouched(const QString& path, const SpecialCase& c, const std::string& typeBefore) {
    EXPECT_EQ(EntryType(path), typeBefore) << c.name;
    if (c.kind == Special::LinkToFile) {
        EXPECT_EQ(ReadBytes(LinkTarget(path)), kTargetBytes) << c.name;
    }
    if (c.kind == Special::LinkToDevice) {
        EXPECT_EQ(EntryType(LinkTarget(path)), "device") << c.name;
    }
    if (c.kind == Special::DanglingLink) {
        EXPECT_EQ(EntryType(LinkTarget(path)), "none") << c.name;
    }
}
