#include "sensorlib/psykra_number.h"

#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Psykra {

std::optional<double> LeadingNumber(std::string_view text, bool* notFinite) {
    // The programs switch to the user's locale, where strtod would take "," as the decimal point.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string copy(text);
    char* end = nullptr;
    const double value = strtod_l(copy.c_str(), &end, cLocale);
    if (notFinite) *notFinite = end != copy.c_str() && !std::isfinite(value);
    if (end == copy.c_str() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace Psykra
