#pragma once

#include <QList>
#include <QString>
#include <initializer_list>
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

// How many decimals the shortest text of v (num_text) carries: 2 for 2.47, 0 for 3.0 and for
// 1.6e+16, 6 for 1.5e-05; 0 for infinity and NaN.
int decimals_carried(double v);

// Text of a sum or difference of typed values at the precision they were typed: v rounded to
// the most decimals any operand carries, then num_text. α − 1 for α 2.47 is "1.47", not the
// binary remainder "1.4700000000000002"; only the text is rounded, never the value computed on.
QString sum_text(double v, std::initializer_list<double> operands);

// A double written as a whole number when it is one ("114"), else by num_text ("2.5").
QString compact_num_text(double v);

} // namespace qv
