#pragma once
#include <QString>
#include <stdexcept>

// A run-time failure with a number and a description, as the error handlers
// of the program expect to catch and report them.
class OrvalisError : public std::runtime_error {
public:
    OrvalisError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number), description_(description) {}
    int Number() const { return number_; }
    const QString& Description() const { return description_; }

private:
    int number_;
    QString description_;
};

// Error numbers the handlers test for.
constexpr int kErrBadFileName = 52;
constexpr int kErrFileNotFound = 53;
constexpr int kErrPathNotFound = 76;
constexpr int kErrDeviceIO = 57;
