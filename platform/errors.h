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

// Error numbers of the run-time failures the program raises and its handlers
// test for, as the Basic run time numbers them.
constexpr int kErrMatrix = 5;                  // a matrix the least-squares helpers cannot use
constexpr int kErrOverflow = 6;                // "Overflow"
constexpr int kErrSubscript = 9;               // "Subscript out of range"
constexpr int kErrDivisionByZero = 11;         // "Division by zero"
constexpr int kErrTypeMismatch = 13;           // "Type mismatch"
constexpr int kErrBadFileName = 52;            // "Bad file name or number"
constexpr int kErrFileNotFound = 53;           // "File not found"
constexpr int kErrDeviceIO = 57;               // "Device I/O error"
constexpr int kErrPastEnd = 62;                // "Input past end of file"
constexpr int kErrPermissionDenied = 70;       // "Permission denied"
constexpr int kErrPathFileAccess = 75;         // "Path/File access error"
constexpr int kErrPathNotFound = 76;           // "Path not found"
constexpr int kErrInvalidPropertyValue = 380;  // "Invalid property value"
constexpr int kErrFolderNotFound = 513;        // a folder the program needs is missing

// Serial-port errors, numbered as the serial control numbers them.
constexpr int kErrComPortOpen = 8000;            // "Operation not valid while the port is opened"
constexpr int kErrComPortInvalid = 8002;         // "Invalid port number"
constexpr int kErrComPortAlreadyOpen = 8005;     // "Port already open"
constexpr int kErrComNoOpen = 8012;              // "The device is not open"
constexpr int kErrComSetCommStateFailed = 8015;  // "Could not set comm state"
constexpr int kErrComPortNotOpen = 8018;         // "Operation valid only when the port is open"
constexpr int kErrComReadError = 8020;           // "Error reading comm device"
