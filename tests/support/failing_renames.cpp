/*
 * Replaces the process's rename with one that looks up the target's last path component in a
 * mutex-guarded map; a hit sets that errno and returns -1, a miss goes straight to the renameat2
 * system call. FailOnto fills the map; the RenameFaults destructor empties it.
 */
#include "tests/support/failing_renames.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace {

std::mutex gMutex;
std::map<std::string, int> gFailing;  // file name: errno

// 0, or the errno the rename onto `to` is to fail with.
int FailureOnto(const char* to) {
    const std::lock_guard lock(gMutex);
    if (gFailing.empty()) return 0;
    const std::string path(to);
    const std::size_t slash = path.rfind('/');
    // "/tmp/x/state.json" is looked up as "state.json"; a target with no slash is looked up whole.
    const auto found = gFailing.find(slash == std::string::npos ? path : path.substr(slash + 1));
    return found == gFailing.end() ? 0 : found->second;
}

}  // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
    if (const int error = FailureOnto(to); error != 0) {
        errno = error;
        return -1;
    }
    // With flags 0 this is a plain rename, made by system call so it does not come back into this
    // function.
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

RenameFaults::~RenameFaults() {
    const std::lock_guard lock(gMutex);
    gFailing.clear();
}

void RenameFaults::FailOnto(const std::string& fileName, int error) {
    const std::lock_guard lock(gMutex);
    gFailing[fileName] = error;
}
