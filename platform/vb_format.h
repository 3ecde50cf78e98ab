#pragma once
// Number and date formatting and conversion in the manner the program's files
// and messages have always used: Format patterns, banker's rounding, the
// leading-number value of a text.
#include <QDateTime>
#include <QString>
#include <concepts>

namespace Vb {

// Format(value, pattern) for the numeric patterns the program uses: "0", "#",
// "0.0", "0.000", ".0000", "#.##", "0.00000000000", "0.00E+00", "0.0%", "00" ...
// Rounds half away from zero at the last shown digit, as Format does.
// "#" of 0 gives "" (a zero with no required digit is empty).
// The float overload rounds from the value's 7 significant digits, as a Single
// was always formatted; the double one from 15.
QString Format(double value, const QString& pattern);
QString Format(float value, const QString& pattern);
template <std::integral T>
QString Format(T value, const QString& pattern) {
    return Format(static_cast<double>(value), pattern);
}

// Val(Format(value, "0.00")) with that many decimals, without the texts: the value
// as the program shows it, read back.
float RoundAsShown(float value, int decimals);

// Format(date, pattern) for date and time patterns: "mm/dd/yyyy hh:nn:ss",
// "mm-dd-yyyy", "hh:nn:ss", "MMDDYYYY", "yyyy", "mmm d, yyyy" ...
// ("mm" right after "h" or "hh" means minutes, as it always has.)
QString FormatDate(const QDateTime& when, const QString& pattern);

// The plain text of a number as Str/CStr write it: up to 15 significant digits
// for a double, 7 for a single-precision float; no trailing zeros; "E" form for
// very small or large values.
QString Str(double value);
QString StrSingle(float value);

// Round half to even (CInt, CLng, Round with no digits); Round(x, digits) likewise.
double RoundHalfEven(double value, int digits = 0);
// Throw OrvalisError(6, "Overflow") when the rounded value leaves the 16-bit or
// 32-bit range.
int CInt(double value);
int CLng(double value);
// CSng: the value as a single; Overflow beyond the single's range.
float CSng(double value);

// Val: the number at the start of the text (blanks skipped, "&H" hex accepted);
// 0 when there is none.
double Val(const QString& text);

// IsNumeric: the whole text (trimmed) is a number.
bool IsNumeric(const QString& text);

}  // namespace Vb
