#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace qv {

// True when the whole text (blanks around it allowed, Unicode blanks too) is a decimal
// floating-point number: sign, digits, point, exponent, single underscores between digits,
// Unicode decimal digits, or one of the words inf, infinity, nan in any case.
bool is_number(const QString& s);

// The value of a text that passes is_number (nearest double, ties to even); nullopt otherwise.
// Infinity and NaN are returned as such: callers that need a finite value use to_finite.
std::optional<double> to_number(const QString& s);

// Like to_number, but only finite values.
std::optional<double> to_finite(const QString& s);

// Shortest text that reads back to the same double, laid out as Python's repr:
// "500.0", "0.0001", "1e-05", "1.6000000000007876e+16", "inf", "nan".
QString num_text(double v);

// Integer text without a point.
QString int_text(long long v);

// Rounds the exact binary value of v to n decimals, ties to even (Python's round(v, n)).
double round_to(double v, int n);

// Rounds to a whole number, ties to even (Python's round(v)); v must be finite.
double round_whole(double v);

// A double written as a whole number when it is one ("114"), else by num_text ("2.5").
QString compact_num_text(double v);

} // namespace qv
