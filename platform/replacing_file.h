#pragma once
// A file rewritten whole: written under the program's own temporary name beside its target
// (platform/partial_file_name.h) and renamed over the target only on commit, after a sync to
// disk, and the folder synced after the rename. A failure, or the object's end before the
// commit, drops the temporary file, so the target is either the old file or the new one, never
// half of one, a power cut included.
#include <QFile>

class ReplacingFile : public QFile {
  public:
    explicit ReplacingFile(const QString& target);
    ~ReplacingFile() override;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Makes the temporary file and opens it so. An existing target that may not be written,
    // or a folder, is refused; an existing target's owner and group (where the process may
    // set them) and permissions carry over to the new file.
    using QFile::open;
    bool open(OpenMode mode) override;
    // Renames the written file over the target. False, with the target untouched and the
    // temporary file gone, when a write failed, the writing was cancelled or the rename failed;
    // false too, the new file in place, when its folder could not be synced after the rename.
    bool commit();
    // The next commit drops the file instead.
    void cancelWriting() { cancelled_ = true; }

  private:
    bool Failed(const QString& reason);

    QString target_;
    QString temporary_;  // empty when there is none
    bool cancelled_ = false;
};
