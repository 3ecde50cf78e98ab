#pragma once
#include <optional>
#include <string_view>

namespace Psykra {

// The leading number of a text as the C library reads it in the C locale: blanks skipped,
// "." as the decimal point, the rest ignored ("1,5" is 1). None when no number leads the text
// or it is not finite, since an infinite or undefined value would spoil every reading;
// notFinite, when given, tells the last case from the others.
std::optional<double> LeadingNumber(std::string_view text, bool* notFinite = nullptr);

}  // namespace Psykra
