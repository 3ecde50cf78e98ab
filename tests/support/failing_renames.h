#pragma once
// A rename that the disk refuses (a failing disk, a full folder): while a RenameFaults lives, a
// rename of this process onto a file of a given name fails with the errno it was given; every
// other rename goes through to the kernel. The test programs that link this take the call over.
#include <string>

class RenameFaults {
  public:
    RenameFaults() = default;
    ~RenameFaults();
    RenameFaults(const RenameFaults&) = delete;
    RenameFaults& operator=(const RenameFaults&) = delete;

    // From now on a rename onto a file named `fileName` (in any folder) fails with `error`.
    void FailOnto(const std::string& fileName, int error);
};
