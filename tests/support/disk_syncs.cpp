/*
 * Stands in for the C library's fsync and fdatasync: while a DiskSyncRecorder lives, each call is
 * recorded under one mutex, then passed to the kernel by its raw system call unless a folder sync
 * is set to fail. The recorder's constructor clears the record and the failure settings and starts
 * recording, its destructor stops it, and Syncs() returns a copy.
 */
#include "tests/support/disk_syncs.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <utility>

namespace {

std::mutex gMutex;
bool gRecording = false;
std::vector<DiskSync> gSyncs;
int gFolderError = 0;
std::function<bool(const DiskSync&)> gFailingFolder;  // which folder syncs fail; empty: all

// 0, or the errno the sync is to fail with.
int Record(int fd) {
    const std::lock_guard lock(gMutex);
    if (!gRecording) return 0;
    std::error_code ec;
    DiskSync sync;
    // The descriptor's /proc link names the synced path; if it cannot be read, the error goes to
    // ec and the path stays empty.
    sync.path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
    struct stat st = {};
    sync.folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    if (sync.folder) {
        for (const auto& entry : std::filesystem::directory_iterator(sync.path, ec))
            sync.names.push_back(entry.path().filename().string());
        std::sort(sync.names.begin(), sync.names.end());
    }
    gSyncs.push_back(sync);
    // Only folder syncs fail, and gFolderError 0 lets them all through.
    return sync.folder && (!gFailingFolder || gFailingFolder(sync)) ? gFolderError : 0;
}

int Sync(int fd, long call) {
    if (const int error = Record(fd); error != 0) {
        errno = error;
        return -1;
    }
    // The raw system call reaches the kernel without coming back into these overrides.
    return static_cast<int>(::syscall(call, fd));
}

}  // namespace

extern "C" int fsync(int fd) { return Sync(fd, SYS_fsync); }

extern "C" int fdatasync(int fd) { return Sync(fd, SYS_fdatasync); }

DiskSyncRecorder::DiskSyncRecorder() {
    const std::lock_guard lock(gMutex);
    gSyncs.clear();
    gFolderError = 0;
    gFailingFolder = nullptr;
    gRecording = true;
}

DiskSyncRecorder::~DiskSyncRecorder() {
    const std::lock_guard lock(gMutex);
    gRecording = false;
}

std::vector<DiskSync> DiskSyncRecorder::Syncs() const {
    const std::lock_guard lock(gMutex);
    return gSyncs;
}

void DiskSyncRecorder::FailFolderSyncsWith(int error, std::function<bool(const DiskSync&)> which) {
    const std::lock_guard lock(gMutex);
    gFolderError = error;
    gFailingFolder = std::move(which);
}
