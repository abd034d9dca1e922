/*
 * Reads numbers from text, writes them back as text and rounds them in decimal, with ties going to
 * the even digit. The reading functions share parse, which maps the text to ASCII, removes
 * underscores, trims blanks, checks the grammar and only then calls strtod. Writing rests on
 * num_text, whose shortest digits also tell decimals_carried how many decimals a value shows;
 * sum_text uses that count to round a sum. No state is kept, but strtod and snprintf follow the C
 * numeric locale, which must use a point.
 */
#include "common/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qv {

namespace {

// ASCII blanks are enough here, because normalise has already turned the other Unicode blanks into
// a space.
bool is_blank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// Maps the text to plain ASCII as the grammar reads it: Unicode blanks become a blank,
// Unicode decimal digits their ASCII digit. Returns false for any other non-ASCII character.
bool normalise(const QString& s, std::string& out) {
    out.clear();
    // Whole code points are needed: a digit outside the basic plane is a surrogate pair in the
    // QString and would not be recognised by halves.
    const QList<uint> ucs = s.toUcs4();
    for (uint cp : ucs) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        const char32_t c = static_cast<char32_t>(cp);
        if (QChar::isSpace(c)) {
            out.push_back(' ');
        } else if (QChar::category(c) == QChar::Number_DecimalDigit) {
            const int d = QChar::digitValue(c);
            if (d < 0 || d > 9) {
                return false;
            }
            out.push_back(static_cast<char>('0' + d));
        } else {
            return false;
        }
    }
    return true;
}

// An underscore is dropped only between two digits: "1_000" becomes "1000", while "_1", "1__0" and
// "1_.5" fail.
bool strip_underscores(const std::string& in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '_') {
            if (i == 0 || i + 1 >= in.size() || !ascii_digit(in[i - 1]) ||
                !ascii_digit(in[i + 1])) {
                return false;
            }
            continue;
        }
        out.push_back(in[i]);
    }
    return true;
}

// Only a is folded to lower case, so b must be given in lower case.
bool iequals(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != b[i]) {
            return false;
        }
    }
    return true;
}

// Parses the grammar on the prepared text; on success writes the canonical numeral.
enum class Kind { Invalid, Numeral, Inf, NaN };

// The sign is reported apart and left out of the numeral: "-1.5e3" gives negative = true and
// "1.5e3". The numeral is written only for Kind::Numeral.
Kind classify(const std::string& t, bool& negative, std::string& numeral) {
    std::size_t i = 0;
    negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    const std::string rest = t.substr(i);
    if (iequals(rest, "inf") || iequals(rest, "infinity")) {
        return Kind::Inf;
    }
    if (iequals(rest, "nan")) {
        return Kind::NaN;
    }
    std::size_t j = 0;
    std::size_t int_digits = 0;
    while (j < rest.size() && ascii_digit(rest[j])) {
        ++j;
        ++int_digits;
    }
    std::size_t frac_digits = 0;
    if (j < rest.size() && rest[j] == '.') {
        ++j;
        while (j < rest.size() && ascii_digit(rest[j])) {
            ++j;
            ++frac_digits;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "e5" do not.
    if (int_digits == 0 && frac_digits == 0) {
        return Kind::Invalid;
    }
    if (j < rest.size() && (rest[j] == 'e' || rest[j] == 'E')) {
        ++j;
        if (j < rest.size() && (rest[j] == '+' || rest[j] == '-')) {
            ++j;
        }
        std::size_t exp_digits = 0;
        while (j < rest.size() && ascii_digit(rest[j])) {
            ++j;
            ++exp_digits;
        }
        if (exp_digits == 0) {
            return Kind::Invalid;
        }
    }
    // The whole text must be used up. This turns away "0x10" and "1 2"; strtod would read the
    // first as hexadecimal and silently stop after the 1 in the second.
    if (j != rest.size()) {
        return Kind::Invalid;
    }
    numeral = rest;
    return Kind::Numeral;
}

std::optional<double> parse(const QString& s) {
    std::string ascii;
    if (!normalise(s, ascii)) {
        return std::nullopt;
    }
    std::string plain;
    if (!strip_underscores(ascii, plain)) {
        return std::nullopt;
    }
    std::size_t b = 0;
    std::size_t e = plain.size();
    while (b < e && is_blank(static_cast<unsigned char>(plain[b]))) {
        ++b;
    }
    while (e > b && is_blank(static_cast<unsigned char>(plain[e - 1]))) {
        --e;
    }
    if (b == e) {
        return std::nullopt;
    }
    bool negative = false;
    std::string numeral;
    switch (classify(plain.substr(b, e - b), negative, numeral)) {
    case Kind::Invalid:
        return std::nullopt;
    case Kind::Inf:
        return negative ? -HUGE_VAL : HUGE_VAL;
    case Kind::NaN:
        return negative ? -std::nan("") : std::nan("");
    case Kind::Numeral:
        break;
    }
    // strtod is correctly rounded in glibc and gives +-HUGE_VAL on overflow, which is the
    // value the grammar asks for; the locale is the program's "C" numeric locale.
    const double v = std::strtod(numeral.c_str(), nullptr);
    // Negating the parsed magnitude keeps the sign of zero, so "-0" gives -0.0.
    return negative ? -v : v;
}

// Rounds to a multiple of 10^k (k >= 1) on the exact value, ties to even. The digits of the
// integer part are exact; of the fraction only whether there is one matters, for a tie.
double round_to_power_of_ten(double v, int k) {
    // The largest double, about 1.8e308, is less than half of 10^309, so every finite value rounds
    // to zero here.
    if (k > 308) {
        return std::copysign(0.0, v);
    }
    const double whole = std::trunc(std::fabs(v));
    const bool has_fraction = whole != std::fabs(v);
    // The largest double has 309 integer digits, so 400 characters hold any value with its
    // terminator.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", whole);
    std::string digits(buf);
    const std::size_t kk = static_cast<std::size_t>(k);
    // Padding leaves at least one digit in high: 7 with k = 2 becomes "007", split into "0" and
    // "07", and rounds to 0.
    if (digits.size() < kk + 1) {
        digits.insert(0, kk + 1 - digits.size(), '0');
    }
    std::string high = digits.substr(0, digits.size() - kk);
    const std::string low = digits.substr(digits.size() - kk);
    bool up = false;
    // A first dropped digit other than 5 settles the direction alone. After a 5, any later nonzero
    // digit or a fraction means more than half: 250.5 with k = 2 goes up to 300.
    if (low[0] != '5') {
        up = low[0] > '5';
    } else if (has_fraction || low.find_first_not_of('0', 1) != std::string::npos) {
        up = true;
    } else {
        // An exact tie goes to the even digit: with k = 2, 250 stays at 200 and 350 becomes 400.
        up = (high.back() - '0') % 2 == 1;
    }
    if (up) {
        std::size_t i = high.size();
        // Carries through trailing nines: 9950 with k = 2 has high "99", which turns to "00" and
        // then gets a leading 1, giving "100" and so 10000.
        while (i > 0 && high[i - 1] == '9') {
            high[--i] = '0';
        }
        if (i == 0) {
            high.insert(high.begin(), '1');
        } else {
            ++high[i - 1];
        }
    }
    // Reading the decimal text gives the nearest double in one step, where multiplying by a
    // computed power of ten could add an error of its own.
    const double r = std::strtod((high + "e" + std::to_string(k)).c_str(), nullptr);
    return std::copysign(r, v);
}

} // namespace

bool is_number(const QString& s) {
    return parse(s).has_value();
}

std::optional<double> to_number(const QString& s) {
    return parse(s);
}

// Besides "inf" and "nan" this turns away numerals that overflow, such as "1e999".
std::optional<double> to_finite(const QString& s) {
    auto v = parse(s);
    if (v && std::isfinite(*v)) {
        return v;
    }
    return std::nullopt;
}

QString num_text(double v) {
    if (std::isnan(v)) {
        return QStringLiteral("nan");
    }
    if (std::isinf(v)) {
        return v < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    }
    char buf[64];
    // Without a precision, to_chars gives the fewest digits that read back as the same double.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    // sci: [-]d[.ddd]e[+-]xx
    bool negative = false;
    if (!sci.empty() && sci[0] == '-') {
        negative = true;
        sci.erase(0, 1);
    }
    const std::size_t epos = sci.find('e');
    std::string mant = sci.substr(0, epos);
    const int exp10 = std::atoi(sci.c_str() + epos + 1);
    std::string digits;
    for (char c : mant) {
        if (c != '.') {
            digits.push_back(c);
        }
    }
    // 1234.5 arrives as "1.2345e+03": the digits are "12345", exp10 is 3 and decpt is 4, so the
    // point goes after the fourth digit.
    const int decpt = exp10 + 1; // value = 0.digits * 10^decpt
    std::string out;
    // Fixed notation covers 0.0001 (decpt -3) up to just below 1e16 (decpt 16); 0.00001 is written
    // "1e-05" and 1e16 "1e+16".
    if (decpt <= -4 || decpt > 16) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        char eb[16];
        std::snprintf(eb, sizeof eb, "e%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
        out += eb;
    } else if (decpt <= 0) {
        // 0.00012 has digits "12" and decpt -3, so three zeros follow the point.
        out = "0." + std::string(static_cast<std::size_t>(-decpt), '0') + digits;
    } else if (static_cast<std::size_t>(decpt) >= digits.size()) {
        // Whole values are filled up with zeros and keep a ".0": 1200 has digits "12" and decpt 4
        // and becomes "1200.0".
        out = digits + std::string(static_cast<std::size_t>(decpt) - digits.size(), '0') + ".0";
    } else {
        out = digits.substr(0, static_cast<std::size_t>(decpt)) + "." +
              digits.substr(static_cast<std::size_t>(decpt));
    }
    if (negative) {
        out.insert(out.begin(), '-');
    }
    return QString::fromStdString(out);
}

QString int_text(long long v) {
    return QString::number(v);
}

double round_to(double v, int n) {
    if (!std::isfinite(v)) {
        return v;
    }
    // A negative n rounds to the left of the point: 1250 with n = -2 gives 1200.
    if (n < 0) {
        return round_to_power_of_ten(v, -n);
    }
    // glibc's printf rounds the exact binary value, ties to even, as Python's round does.
    std::string buf(static_cast<std::size_t>(n) + 400, '\0');
    // Ties are judged on the stored value: 0.125 is exact and gives 0.12 for n = 2, while 2.675 is
    // stored slightly below its decimal and gives 2.67.
    const int len = std::snprintf(buf.data(), buf.size(), "%.*f", n, v);
    buf.resize(static_cast<std::size_t>(len));
    const double r = std::strtod(buf.c_str(), nullptr);
    return r == 0.0 ? std::copysign(0.0, v) : r;
}

double round_whole(double v) {
    if (!std::isfinite(v)) {
        return v;
    }
    const double fl = std::floor(v);
    const double diff = v - fl;
    if (diff > 0.5) {
        return fl + 1.0;
    }
    if (diff < 0.5) {
        return fl;
    }
    // Exactly halfway, the even neighbour wins: 2.5 gives 2, 3.5 gives 4, and -2.5, whose floor is
    // -3, gives -2.
    return std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
}

int decimals_carried(double v) {
    if (!std::isfinite(v)) {
        return 0;
    }
    const std::string t = num_text(v).toStdString();
    const std::size_t epos = t.find('e');
    const std::string mant = t.substr(0, epos);
    const std::size_t point = mant.find('.');
    int decimals = point == std::string::npos ? 0 : static_cast<int>(mant.size() - point - 1);
    if (epos != std::string::npos) {
        // The exponent shifts the count: "1.5e-07" shows one decimal and carries 8, while "1e+16"
        // falls below zero and is cut to 0 at the end.
        decimals -= std::atoi(t.c_str() + epos + 1);
    } else if (mant.size() >= 2 && mant.compare(mant.size() - 2, 2, ".0") == 0) {
        // The ".0" of a whole number only marks it as a double and counts as no decimal.
        decimals = 0;
    }
    return decimals < 0 ? 0 : decimals;
}

// v is the finished sum; the operands only set the precision. For 0.1 + 0.2 both carry one
// decimal, so 0.30000000000000004 is written "0.3".
QString sum_text(double v, std::initializer_list<double> operands) {
    int decimals = 0;
    for (double o : operands) {
        decimals = std::max(decimals, decimals_carried(o));
    }
    return num_text(round_to(v, decimals));
}

QString compact_num_text(double v) {
    // The bound keeps the cast within long long. 5.0 is written "5" and -0.0 loses its sign as
    // "0"; fractions, larger values, infinities and NaN go to num_text.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        return QString::number(static_cast<long long>(v));
    }
    return num_text(v);
}

} // namespace qv
