/*
 * Formats numbers and dates by pattern, writes numbers as general text, and converts between text
 * and numbers, throwing OrvalisError with kErrOverflow when a result does not fit. Each number to
 * be shown first becomes a Decimal: its magnitude's digits at 15 significant digits for a double
 * or 7 for a float. All later rounding therefore works on that decimal text, not on the binary
 * value. A numeric pattern is split at unquoted ';' into sections, one chosen by sign or zero, and
 * that section is tokenized once per thread and cached; FormatSection then lays the rounded digits
 * into its placeholders. Date patterns are read run of letters by run of letters, where an 'm'
 * right after an hour means minutes.
 */
#include "platform/vb_format.h"

#include <QHash>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/errors.h"

namespace Vb {

namespace {

// CInt, CLng, CSng and Val throw through here when a result is out of range.
[[noreturn]] void Overflow() { throw OrvalisError(kErrOverflow, "Overflow"); }

// A non-negative number as decimal digits: value = 0.digits x 10^point. The digits
// have no leading or trailing zeros; zero has no digits.
struct Decimal {
    // ASCII '0'-'9'. For example 12.5 is held as digits "125" with point 2 (0.125 x 10^2).
    std::string digits;
    int point = 0;

    // Places left of the first or right of the last stored digit read as '0', so callers may index
    // freely: with "125" and point 2, DigitAt(3) is '0'.
    char DigitAt(int i) const { return i >= 0 && i < int(digits.size()) ? digits[i] : '0'; }
    // Trailing zeros say nothing of the value; zero ends with point 0, so it has a single form.
    void Trim() {
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        if (digits.empty()) point = 0;
    }
    // Keeps the first `keep` digits, rounding half away from zero on the next one.
    void RoundTo(int keep) {
        // Already as short as asked: nothing to round.
        if (keep >= int(digits.size())) return;
        // The cut lies left of the first digit, so the value is below half a unit of that place
        // and becomes zero (0.06, digits "6" point -1, kept at -1 digits gives 0).
        if (keep < 0) {
            digits.clear();
        } else {
            const bool up = digits[keep] >= '5';
            digits.resize(keep);
            // Carry through the nines: "9996" with point 3, kept to 3 digits, turns "999" into
            // "000".
            if (up) {
                int i = keep - 1;
                while (i >= 0 && digits[i] == '9') digits[i--] = '0';
                if (i >= 0) {
                    ++digits[i];
                } else {
                    // Every kept digit overflowed (or none were kept): a new leading 1 and one
                    // place more, so "000" becomes "1000" with point 4, then trimmed to "1", which
                    // is 1000.
                    digits.insert(digits.begin(), '1');
                    ++point;
                }
            }
        }
        Trim();
    }
};

// |value| with the given number of significant digits, as the run time converted
// a number to decimal before formatting it.
Decimal ToDecimal(double value, int significant) {
    Decimal d;
    value = std::fabs(value);
    // Zero, infinities and NaN all give the empty digits of zero; callers test for NaN and
    // infinity before this.
    if (value == 0 || !std::isfinite(value)) return d;
    // The exact decimal digits, as printf's "%.*e" gives them, without its locale and
    // stream machinery (a display tick formats a dozen numbers).
    char buf[64];
    // Precision significant - 1 after the leading digit gives `significant` digits: 1234.5 at 3
    // digits gives "1.23e+03".
    const auto end =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1).ptr;
    const std::string_view s(buf, size_t(end - buf));
    const auto e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] >= '0' && s[i] <= '9') d.digits.push_back(s[i]);
    int exponent = 0;
    // from_chars takes no leading '+', so it is skipped; a '-' is kept.
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
    // d.ddd x 10^e equals 0.dddd x 10^(e+1): "1.23e+03" gives digits "123", point 4.
    d.point = exponent + 1;
    d.Trim();
    return d;
}

// ---- Numeric patterns ---------------------------------------------------------------

struct Token {
    // Zero and Hash are digit placeholders; Comma is grouping or scaling; Exp is an 'E' or 'e'
    // followed by a sign.
    enum Kind { Zero, Hash, Point, Comma, Percent, Exp, Literal } kind;
    QString text;  // Literal: the characters; Exp: "E+" / "e-" ...
};

std::vector<Token> Tokenize(const QString& section) {
    std::vector<Token> tokens;
    bool seenPoint = false, seenExp = false;
    // Adjacent literal characters merge into one token.
    auto literal = [&](const QString& s) {
        if (!tokens.empty() && tokens.back().kind == Token::Literal)
            tokens.back().text += s;
        else
            tokens.push_back({Token::Literal, s});
    };
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        // A backslash makes its next character literal; one at the very end is dropped.
        if (c == '\\') {
            if (i + 1 < section.size()) literal(section[++i]);
        } else if (c == '"') {
            // Quoted text is literal; a quote that is never closed takes the rest of the section.
            const int end = section.indexOf('"', i + 1);
            literal(section.mid(i + 1, end < 0 ? -1 : end - i - 1));
            // Left on the closing quote, so the loop's step moves past it.
            i = end < 0 ? section.size() : end;
        } else if (c == '0') {
            tokens.push_back({Token::Zero, {}});
        } else if (c == '#') {
            tokens.push_back({Token::Hash, {}});
        } else if (c == '.' && !seenPoint && !seenExp) {
            seenPoint = true;
            tokens.push_back({Token::Point, {}});
        } else if (c == ',' && !seenExp) {
            tokens.push_back({Token::Comma, {}});
        } else if (c == '%') {
            tokens.push_back({Token::Percent, {}});
        } else if ((c == 'E' || c == 'e') && !seenExp && i + 1 < section.size() &&
                   (section[i + 1] == '+' || section[i + 1] == '-')) {
            // Only the first 'E'/'e' with a sign after it starts the exponent; without a sign it
            // is literal, and after it '.' and ',' are literal too.
            seenExp = true;
            tokens.push_back({Token::Exp, section.mid(i, 2)});
            ++i;
        } else {
            literal(c);
        }
    }
    return tokens;
}

// The tokens of a pattern section, kept per thread: a tick formats the same few
// patterns again and again.
const std::vector<Token>& CachedTokens(const QString& section) {
    // Per thread, so no lock is needed.
    thread_local QHash<QString, std::vector<Token>> cache;
    auto it = cache.constFind(section);
    if (it == cache.constEnd()) {
        // Once more than 512 sections are held, the whole cache is dropped and refilled.
        if (cache.size() > 512) cache.clear();  // patterns built at run time stay bounded
        it = cache.insert(section, Tokenize(section));
    }
    return *it;
}

bool IsDigitToken(const Token& t) { return t.kind == Token::Zero || t.kind == Token::Hash; }

// Formats |value| with one pattern section; the caller adds the sign.
QString FormatSection(double value, int significant, const QString& section) {
    // A copy: a Hash may be inserted below, and the cached tokens stay as tokenized.
    std::vector<Token> tokens = CachedTokens(section);
    // Gives tokens.size() when the kind is absent, so min() with it still works.
    auto firstOf = [&](Token::Kind kind) {
        size_t i = 0;
        while (i < tokens.size() && tokens[i].kind != kind) ++i;
        return i;
    };
    // Without an integer placeholder the whole part still shows, just before the point.
    {
        const size_t end = std::min(firstOf(Token::Point), firstOf(Token::Exp));
        bool any = false;
        for (size_t i = 0; i < end; ++i) any |= IsDigitToken(tokens[i]);
        // ".00" becomes "#.00", so 12.5 shows as "12.50". This also guarantees intSlots is not
        // empty for front() and back() below.
        if (!any) tokens.insert(tokens.begin() + end, Token{Token::Hash, {}});
    }
    const size_t expAt = firstOf(Token::Exp);
    const size_t intEnd = std::min(firstOf(Token::Point), expAt);

    // Integer placeholders, grouping commas (between placeholders) and scaling
    // commas (after the last one).
    std::vector<size_t> intSlots, fracSlots;
    // Placeholders after the exponent are its own digits and are handled at the end.
    for (size_t i = 0; i < expAt; ++i)
        if (IsDigitToken(tokens[i])) (i < intEnd ? intSlots : fracSlots).push_back(i);
    bool grouping = false;
    int scaleCommas = 0;
    // A comma before the first placeholder counts for neither and is not shown. "#,##0" groups;
    // "0," divides by 1000, so 12345 shows as "12".
    for (size_t i = intSlots.front(); i < intEnd; ++i) {
        if (tokens[i].kind != Token::Comma) continue;
        if (i < intSlots.back())
            grouping = true;
        else
            ++scaleCommas;
    }

    // Each '%' scales by 100: "0.00%" shows 0.125 as "12.50%".
    int percents = 0;
    for (const Token& t : tokens) percents += t.kind == Token::Percent;
    double v = std::fabs(value);
    for (int i = 0; i < percents; ++i) v *= 100;
    for (int i = 0; i < scaleCommas; ++i) v /= 1000;

    const int nInt = int(intSlots.size());
    const int nFrac = int(fracSlots.size());
    Decimal d = ToDecimal(v, significant);
    std::string intDigits, fracDigits;
    int exponent = 0;
    const bool scientific = expAt < tokens.size();
    if (scientific) {
        // The mantissa gets as many whole digits as there are '0' placeholders, at least one; "#"
        // alone counts as one.
        int mantInt = 0;
        for (size_t i : intSlots) mantInt += tokens[i].kind == Token::Zero;
        mantInt = std::max(mantInt, 1);
        d.RoundTo(mantInt + nFrac);
        // 1234.5 under "0.00E+00": rounded to 3 digits "123", point 4, so the exponent is 3 and
        // the text "1.23E+03". Zero keeps exponent 0.
        if (!d.digits.empty()) exponent = d.point - mantInt;
        for (int i = 0; i < mantInt; ++i) intDigits.push_back(d.DigitAt(i));
        for (int i = 0; i < nFrac; ++i) fracDigits.push_back(d.DigitAt(mantInt + i));
    } else {
        // Rounds at nFrac decimal places: 2.345 under "0.00" is digits "2345", point 1, kept to 3
        // digits "235", shown "2.35".
        d.RoundTo(d.point + nFrac);
        for (int i = 0; i < d.point; ++i) intDigits.push_back(d.DigitAt(i));
        for (int i = 0; i < nFrac; ++i) fracDigits.push_back(d.DigitAt(d.point + i));
    }
    // Leading zeros of the mantissa count as no digit for "#".
    while (!intDigits.empty() && intDigits.front() == '0') intDigits.erase(intDigits.begin());

    // What each integer placeholder shows; the leftmost takes any surplus digits.
    std::vector<std::string> intShown(nInt);
    // Digits fill placeholders from the right; placeholders left over show "0" for '0' and nothing
    // for '#'.
    const int n = int(intDigits.size());
    for (int j = 0; j < nInt; ++j) {
        const int fromRight = nInt - 1 - j;
        if (fromRight < n)
            intShown[j] = intDigits[n - 1 - fromRight];
        else if (tokens[intSlots[j]].kind == Token::Zero)
            intShown[j].assign(1, '0');
        if (j == 0 && n > nInt) intShown[j].insert(0, intDigits, 0, size_t(n - nInt));
    }
    // The count of whole digits shown, used to place grouping commas every three digits from the
    // right: "#,##0" shows 1234567 as "1,234,567", the leftmost placeholder taking the surplus
    // "1234".
    int intTotal = 0;
    for (const auto& s : intShown) intTotal += int(s.size());

    // "#" places at the end of the fraction drop their zeros.
    int fracCut = nFrac;
    // Only a run of '#' at the end drops zeros, stopping at a '0' placeholder; the point itself
    // stays, so "#.##" shows 2 as "2.".
    while (fracCut > 0 && tokens[fracSlots[fracCut - 1]].kind == Token::Hash &&
           fracDigits[fracCut - 1] == '0')
        --fracCut;

    QString out;
    int intSlot = 0, intEmitted = 0, fracSlot = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (i >= expAt) break;
        switch (t.kind) {
            case Token::Zero:
            case Token::Hash:
                if (i < intEnd) {
                    for (char c : intShown[intSlot]) {
                        if (grouping && intEmitted > 0 && (intTotal - intEmitted) % 3 == 0) out += ',';
                        out += QChar(c);
                        ++intEmitted;
                    }
                    ++intSlot;
                } else {
                    if (fracSlot < fracCut) out += QChar(fracDigits[fracSlot]);
                    ++fracSlot;
                }
                break;
            case Token::Point:
                out += '.';
                break;
            case Token::Comma:
                // Commas show nothing themselves; grouping is written among the digits above.
                break;
            case Token::Percent:
                out += '%';
                break;
            case Token::Literal:
                out += t.text;
                break;
            case Token::Exp:
                break;
        }
    }
    if (scientific) {
        // The exponent letter keeps the pattern's case; '+' is shown only under "E+", '-' whenever
        // the exponent is negative.
        out += tokens[expAt].text[0];
        if (exponent < 0)
            out += '-';
        else if (tokens[expAt].text[1] == '+')
            out += '+';
        // The count of '0' after the exponent is its minimum width: "E+00" shows 3 as "03".
        int zeros = 0;
        for (size_t i = expAt + 1; i < tokens.size(); ++i) zeros += tokens[i].kind == Token::Zero;
        // An exponent of 0 under "#" alone still shows its digit.
        QString expText = QString::number(std::abs(exponent)).rightJustified(std::max(zeros, 1), '0');
        bool digitsDone = false;
        // The exponent's digits go in once, at its first placeholder; literals and '%' around them
        // stay in place.
        for (size_t i = expAt + 1; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (IsDigitToken(t)) {
                if (!digitsDone) out += expText;
                digitsDone = true;
            } else if (t.kind == Token::Literal) {
                out += t.text;
            } else if (t.kind == Token::Percent) {
                out += '%';
            }
        }
        // No placeholder after the exponent ("0E+"): its digits are put at the end.
        if (!digitsDone) out += expText;
    }
    return out;
}

// Splits at ";" outside quotes and escapes.
QStringList Sections(const QString& pattern) {
    // Starts with one empty part, so an empty pattern gives one empty section.
    QStringList parts{QString()};
    bool quoted = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == '"') quoted = !quoted;
        // An escape stays with its character in the section, for Tokenize to read; an escaped ';'
        // or '"' neither splits nor toggles quoting.
        if (c == '\\' && i + 1 < pattern.size()) {
            parts.back() += c;
            parts.back() += pattern[++i];
        } else if (c == ';' && !quoted) {
            parts.append(QString());
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

QString NamedPattern(const QString& pattern) {
    const QString p = pattern.toLower();
    if (p == "fixed") return "0.00";
    if (p == "standard") return "#,##0.00";
    if (p == "percent") return "0.00%";
    if (p == "scientific") return "0.00E+00";
    // The second section shows negatives in parentheses without a minus.
    if (p == "currency") return "$#,##0.00;($#,##0.00)";
    return pattern;
}

QString FormatNumber(double value, int significant, const QString& pattern) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
    const QString lower = pattern.toLower();
    // An empty pattern writes 7-digit values as a float would be written, others with 15 digits.
    if (pattern.isEmpty() || lower == "general number")
        return significant == 7 ? StrSingle(float(value)) : Str(value);
    if (lower == "yes/no") return value != 0 ? "Yes" : "No";
    if (lower == "true/false") return value != 0 ? "True" : "False";
    if (lower == "on/off") return value != 0 ? "On" : "Off";

    const QStringList sections = Sections(NamedPattern(pattern));
    // A section of its own for negatives gets no '-' added; FormatSection shows the magnitude
    // only.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty())
        return FormatSection(value, significant, sections[1]);
    // An empty second or third section falls back to the first one.
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty())
        return FormatSection(value, significant, sections[2]);
    // A negative number keeps its sign even when it rounds to zero ("-0.00"), as
    // Format has always written it.
    const QString body = FormatSection(value, significant, sections[0]);
    return value < 0 ? "-" + body : body;
}

// ---- General number text ------------------------------------------------------------

QString GeneralText(double value, int significant) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
    Decimal d = ToDecimal(value, significant);
    if (d.digits.empty()) return "0";
    const QString sign = value < 0 ? "-" : "";
    const int s = int(d.digits.size());
    const int exp10 = d.point - 1;  // value = d.ddd x 10^exp10
    // Fixed form while it needs no more digit places than the significant digits.
    const bool fixed = exp10 >= 0 ? exp10 < significant : (-exp10 - 1) + s <= significant;
    QString out;
    if (fixed) {
        // Below 1: 0.001234 has point -2, giving "0." + "00" + "1234".
        if (d.point <= 0) {
            out = "0." + QString(-d.point, '0') + QString::fromStdString(d.digits);
        } else {
            // Zeros are padded up to the point, which is written only when digits follow it:
            // digits "12" with point 4 give "1200", "12345" with point 4 give "1234.5".
            for (int i = 0; i < std::max(d.point, s); ++i) {
                if (i == d.point) out += '.';
                out += QChar(d.DigitAt(i));
            }
        }
    } else {
        // One digit before the point and at least two exponent digits: "1.5E-07".
        out = QChar(d.digits[0]);
        if (s > 1) out += "." + QString::fromStdString(d.digits.substr(1));
        out +=
            QString("E") + (exp10 < 0 ? "-" : "+") + QString::number(std::abs(exp10)).rightJustified(2, '0');
    }
    return sign + out;
}

// ---- Dates --------------------------------------------------------------------------

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Sunday first, matching weekday = dayOfWeek() % 7 below, where Qt's Sunday is 7.
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Counts the run of the same letter (case-insensitive) starting at i.
int RunLength(const QString& p, int i) {
    // At least 1; "Dd" counts as a run of 2.
    int n = 1;
    while (i + n < p.size() && p[i + n].toLower() == p[i].toLower()) ++n;
    return n;
}

QString Two(int v) { return QString::number(v).rightJustified(2, '0'); }

// The AM/PM marker the pattern holds at i, if any (its length, 0 when none).
int AmPmAt(const QString& p, int i) {
    // Returns the marker's length so the caller can skip the whole marker.
    if (p.mid(i, 5).compare("am/pm", Qt::CaseInsensitive) == 0) return 5;
    if (p.mid(i, 4).compare("ampm", Qt::CaseInsensitive) == 0) return 4;
    if (p.mid(i, 3).compare("a/p", Qt::CaseInsensitive) == 0) return 3;
    return 0;
}

// Decided on the whole pattern first, so an hour written before its marker is already in 12-hour
// form.
bool HasAmPm(const QString& p) {
    for (int i = 0; i < p.size(); ++i) {
        if (p[i] == '\\') {
            ++i;
        } else if (p[i] == '"') {
            const int end = p.indexOf('"', i + 1);
            // An unclosed quote makes the rest literal, so no marker can follow.
            if (end < 0) return false;
            i = end;
        } else if (AmPmAt(p, i)) {
            return true;
        }
    }
    return false;
}

}  // namespace

float RoundAsShown(float value, int decimals) {
    // The float as 7 digits would show it, rounded half away from zero at `decimals` places:
    // 2.345f gives "2345" with point 1, kept to 3 digits "235".
    Decimal d = ToDecimal(value, 7);
    d.RoundTo(d.point + decimals);
    if (d.digits.empty()) return 0;
    // 0.digits x 10^point, parsed as Val parses the shown text.
    const std::string text = "0." + d.digits + "e" + std::to_string(d.point);
    // Parsed back from "0.235e1", giving 2.35.
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    // The Decimal holds the magnitude, so the sign is put back here.
    return static_cast<float>(value < 0 ? -v : v);
}

// A double formats with 15 significant digits, a float with 7.
QString Format(double value, const QString& pattern) { return FormatNumber(value, 15, pattern); }
QString Format(float value, const QString& pattern) { return FormatNumber(value, 7, pattern); }

QString FormatDate(const QDateTime& when, const QString& pattern) {
    const QDate date = when.date();
    const QTime time = when.time();
    const bool twelveHour = HasAmPm(pattern);
    // Hours 0 and 12 both show as 12.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const int hour = twelveHour ? hour12 : time.hour();
    const int weekday = date.dayOfWeek() % 7;  // 0 Sunday
    QString out;
    bool afterHour = false;  // "m" right after "h" means minutes
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        if (c == '\\') {
            if (i + 1 < pattern.size()) out += pattern[i + 1];
            i += 2;
            continue;
        }
        if (c == '"') {
            const int end = pattern.indexOf('"', i + 1);
            out += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        if (const int len = AmPmAt(pattern, i)) {
            const bool pm = time.hour() >= 12;
            // The case of the marker's first letter sets the output case; the 3-letter marker
            // gives a single "A" or "P".
            const bool upper = c.isUpper();
            QString marker = len == 3 ? (pm ? "P" : "A") : (pm ? "PM" : "AM");
            out += upper ? marker : marker.toLower();
            i += len;
            continue;
        }
        const int run = RunLength(pattern, i);
        bool isHour = false;
        // One 'd' is the day, two the padded day, three and four the weekday name; five writes
        // "m/d/yyyy", six or more "dddd, mmmm d, yyyy", both through this same function.
        if (lc == 'd') {
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += Two(date.day());
            else if (run == 3)
                out += QString(kDays[weekday]).left(3);
            else if (run == 4)
                out += kDays[weekday];
            else if (run == 5)
                out += FormatDate(when, "m/d/yyyy");
            else
                out += FormatDate(when, "dddd, mmmm d, yyyy");
        } else if (lc == 'm') {
            // Only one or two 'm' right after an hour are minutes; "hh:mmm" still shows the
            // month's short name.
            if (run <= 2 && afterHour)
                out += run == 1 ? QString::number(time.minute()) : Two(time.minute());
            else if (run == 1)
                out += QString::number(date.month());
            else if (run == 2)
                out += Two(date.month());
            else if (run == 3)
                out += QString(kMonths[date.month() - 1]).left(3);
            else
                out += kMonths[date.month() - 1];
        } else if (lc == 'y') {
            // One 'y' is the day of the year, two or three the year's last two digits, four or
            // more the full year.
            if (run == 1)
                out += QString::number(date.dayOfYear());
            else if (run <= 3)
                out += Two(date.year() % 100);
            else
                out += QString::number(date.year());
        } else if (lc == 'h') {
            // A run of 3 or more 'h' pads like "hh".
            out += run == 1 ? QString::number(hour) : Two(hour);
            isHour = true;
        } else if (lc == 'n') {
            out += run == 1 ? QString::number(time.minute()) : Two(time.minute());
        } else if (lc == 's') {
            out += run == 1 ? QString::number(time.second()) : Two(time.second());
        } else if (lc == 'w') {
            // One 'w' is the weekday, Sunday 1 through Saturday 7; "ww" is the week of the year.
            if (run == 1) {
                out += QString::number(weekday + 1);
            } else {
                // Week 1 holds January 1; weeks start on Sunday.
                const int jan1 = QDate(date.year(), 1, 1).dayOfWeek() % 7;
                // With January 1 on a Wednesday (jan1 = 3), Sunday January 5 is day 5: (4 + 3) / 7
                // + 1 = week 2.
                out += QString::number((date.dayOfYear() - 1 + jan1) / 7 + 1);
            }
        } else if (lc == 'q') {
            out += QString::number((date.month() - 1) / 3 + 1);
        } else {
            // Separators and other characters stand for themselves and keep an hour
            // token's hold on a following "m" ("hh:mm").
            out += QString(run, c);
            i += run;
            continue;
        }
        // Any other letter token breaks the hold, so in "h:d m" the 'm' is the month.
        afterHour = isHour;
        i += run;
    }
    return out;
}

QString Str(double value) { return GeneralText(value, 15); }
QString StrSingle(float value) { return GeneralText(value, 7); }

double RoundHalfEven(double value, int digits) {
    if (!std::isfinite(value)) return value;
    // Whole numbers: the floating-point unit's own rounding, to nearest with ties to even.
    if (digits == 0) return std::nearbyint(value);
    // Negative digits round to tens, hundreds and so on: the scale is then below 1.
    const double scale = std::pow(10.0, digits);
    const double scaled = value * scale;
    double r = std::floor(scaled);
    const double rest = scaled - r;
    // A tie is taken only when the scaled value is exactly half way: 0.125 at 2 digits is 12.5, 12
    // is even, giving 0.12; 0.375 gives 0.38; -0.125 floors to -13, which is odd, so it becomes
    // -12 and gives -0.12.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
    return digits == 0 ? r : r / scale;
}

int CInt(double value) {
    const double r = RoundHalfEven(value);
    // Written as !(in range) so NaN, which fails both comparisons, also throws. 32767.5 rounds to
    // the even 32768 and throws.
    if (!(r >= -32768 && r <= 32767)) Overflow();
    return int(r);
}

int CLng(double value) {
    const double r = RoundHalfEven(value);
    // Range of int, after half-even rounding; NaN throws here too.
    if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max())) Overflow();
    return int(r);
}

float CSng(double value) {
    // Only magnitude is checked: anything above the largest float throws.
    if (std::fabs(value) > std::numeric_limits<float>::max()) Overflow();
    return float(value);
}

double Val(const QString& text) {
    // Blanks, tabs and line feeds are ignored wherever they stand.
    QString s;
    // "1 2 3" reads as 123.
    for (QChar c : text)
        if (c != ' ' && c != '\t' && c != '\n') s += c;
    int i = 0;
    // "&H" is hexadecimal and "&O" octal; any other letter after '&' gives 0. A lone "&" goes to
    // the decimal path and gives 0.
    if (s.startsWith('&') && s.size() > 1) {
        const QChar kind = s[1].toUpper();
        const int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
        if (base == 0) return 0;
        quint64 v = 0;
        int digits = 0;
        for (i = 2; i < s.size(); ++i) {
            bool ok = false;
            const int d = QString(s[i]).toInt(&ok, base);
            if (!ok) break;
            v = v * base + d;
            // More than 32 bits throws at the digit that crosses the limit.
            if (v > 0xFFFFFFFFull) Overflow();
            ++digits;
        }
        // "&H" with no hex digit after it gives 0.
        if (digits == 0) return 0;
        // Up to 16 bits the number is an Integer, up to 32 a Long: &HFFFF is -1.
        if (v <= 0xFFFF) return double(qint16(quint16(v)));
        return double(qint32(quint32(v)));
    }
    std::string num;
    // Digits are ASCII only: isDigit alone would also take other scripts' digits. Reading stops at
    // the first other character, so "12abc" gives 12.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) num += char(s[i++].unicode());
    bool any = false;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) num += char(s[i++].unicode()), any = true;
    if (i < s.size() && s[i] == '.') {
        num += '.';
        ++i;
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
            num += char(s[i++].unicode()), any = true;
    }
    if (!any) return 0;
    // 'D' marks an exponent as 'E' does. A letter without digits after it is dropped: "1E" gives
    // 1.
    if (i < s.size() && QString("eEdD").contains(s[i])) {
        int j = i + 1;
        std::string e = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) e += char(s[j++].unicode());
        bool expDigits = false;
        while (j < s.size() && s[j].isDigit() && s[j].unicode() < 128)
            e += char(s[j++].unicode()), expDigits = true;
        if (expDigits) num += e;
    }
    const double v = std::strtod(num.c_str(), nullptr);
    // "1E400" overflows the double and throws; a result too small to represent is left as strtod
    // gives it.
    if (std::isinf(v)) Overflow();
    return v;
}

bool IsNumeric(const QString& text) {
    const QString s = text.trimmed();
    if (s.isEmpty()) return false;
    int i = 0;
    if (s.startsWith('&')) {
        if (s.size() < 3) return false;
        const QChar kind = s[1].toUpper();
        const int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
        // At most 8 hex or 11 octal digits after the prefix.
        if (base == 0 || s.size() - 2 > (base == 16 ? 8 : 11)) return false;
        bool ok = false;
        s.mid(2).toULongLong(&ok, base);
        // toULongLong would take a sign after the prefix; "&H-1" is refused.
        return ok && !s.mid(2).startsWith('+') && !s.mid(2).startsWith('-');
    }
    auto digit = [&](int k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
    if (s[i] == '+' || s[i] == '-') ++i;
    // Once a digit has been seen, commas may follow anywhere in the whole part: "1,234" is
    // numeric, ",1" is not.
    bool any = false;
    // Grouping commas may stand between the digits of the whole part.
    while (digit(i) || (any && i < s.size() && s[i] == ',')) any |= digit(i++);
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (digit(i)) any = true, ++i;
    }
    if (!any) return false;
    if (i < s.size() && QString("eEdD").contains(s[i])) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        // Unlike Val, an exponent letter needs digits: "1E" is not numeric.
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    // Numeric only when every character after trimming was taken; "12abc" fails.
    return i == s.size();
}

}  // namespace Vb
