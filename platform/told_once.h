#pragma once
// A failure met at every record written (a log line, a calibration line) is told once: the
// same failure is not told again until a write has succeeded; a different one is told.
#include <QString>
#include <optional>

class FailureToldOnce {
  public:
    // Whether `failure` is to be told now; from here on it counts as told.
    bool Tell(const QString& failure) {
        if (told_ == failure) return false;
        told_ = failure;
        return true;
    }
    // A write has succeeded: the next failure is told, whatever it is.
    void Succeeded() { told_.reset(); }

  private:
    std::optional<QString> told_;
};
