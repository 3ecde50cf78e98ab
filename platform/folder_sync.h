#pragma once
// A file's own sync keeps its data, not its name: after a rename or link into a folder only
// the folder's sync keeps the new entry past a power cut. Plain C++, for the sensor library too.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

// Syncs the folder that holds the path: 0, or the errno of what failed. A file system that
// cannot sync a folder (EINVAL) offers nothing more.
inline int SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}
