#pragma once
// What the code under test asks the disk to keep: each fsync and fdatasync of this process
// while a recorder lives, with what it synced: a file's path, or a folder's path and the
// names in it at that moment (so a test sees whether a rename came before the folder's sync).
// The test programs that link this take the two calls over and pass them on to the kernel.
#include <functional>
#include <string>
#include <vector>

struct DiskSync {
    std::string path;  // as the kernel names it: no links
    bool folder = false;
    std::vector<std::string> names;  // a folder's, sorted
};

class DiskSyncRecorder {
  public:
    DiskSyncRecorder();
    ~DiskSyncRecorder();
    DiskSyncRecorder(const DiskSyncRecorder&) = delete;
    DiskSyncRecorder& operator=(const DiskSyncRecorder&) = delete;

    std::vector<DiskSync> Syncs() const;
    // From now on a folder's sync fails with this errno (0: none fails), as a failing disk's
    // or a file system's that cannot sync folders; given `which`, only the syncs it picks.
    void FailFolderSyncsWith(int error, std::function<bool(const DiskSync&)> which = nullptr);
};
