// The number grammar, its conversion, the number texts and rounding.
#include "common/numbers.h"

#include <QTest>
#include <cmath>
#include <limits>

// A slot whose name ends in _data fills the table for the slot of the same name without the
// ending, which then runs once per row.
class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    void is_number_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        auto row = [](const char* name, const QString& t, bool e) {
            QTest::newRow(name) << t << e;
        };
        row("int", "12", true);
        row("blanks around", " 12.5 ", true);
        row("leading point", "-.5", true);
        row("trailing point", "5.", true);
        row("plus exp", "+1e3", true);
        row("upper exp", "1E-3", true);
        row("underscore", "1_000", true);
        row("underscore in exponent", "1e1_0", true);
        // Fullwidth digits count as digits, also together with an ordinary point. A fullwidth
        // point or minus, further down, does not count.
        row("fullwidth digits", QString::fromUtf8("\xEF\xBC\x91\xEF\xBC\x92"), true);
        row("fullwidth digits with point", QString::fromUtf8("\xEF\xBC\x91\xEF\xBC\x92.5"), true);
        // The literal is split because a hex escape takes in every hex digit that follows it:
        // unsplit, the 7 would become part of the escape before it. The same holds for the 3 and
        // the 5 in the split rows below.
        row("ideographic blanks",
            QString::fromUtf8("\xE3\x80\x80"
                              "7\xE3\x80\x80"),
            true);
        row("no-break space",
            QString::fromUtf8("\xC2\xA0"
                              "3"),
            true);
        row("tabs and newline", "\t4\n", true);
        // Infinity and NaN belong to the grammar, in any of these letter cases, so a true answer
        // does not promise a finite value; to_finite is the call that refuses them.
        row("inf", "inf", true);
        row("-Infinity", "-Infinity", true);
        row("NaN", "NaN", true);
        // The text is well formed although its value is beyond the range of a double; the
        // conversion gives infinity and does not fail.
        row("overflow", "1e400", true);
        row("empty", "", false);
        row("blanks only", "   ", false);
        row("point alone", ".", false);
        row("exp alone", "e3", false);
        row("exp without digits", "1e", false);
        row("exp sign without digits", "1e+", false);
        row("decimal comma", "1,5", false);
        row("inner blank", "1 000", false);
        // An underscore is allowed only singly and between two digits, so doubled, leading and
        // trailing ones fail, and so does one before the point.
        row("double underscore", "1__000", false);
        row("leading underscore", "_1", false);
        row("trailing underscore", "1_", false);
        row("underscore before point", "1_.5", false);
        row("hex", "0x10", false);
        row("fullwidth point", QString::fromUtf8("\xEF\xBC\x91\xEF\xBC\x8E\xEF\xBC\x95"), false);
        row("fullwidth minus",
            QString::fromUtf8("\xEF\xBC\x8D"
                              "5"),
            false);
        row("fractional exponent", "1e3.5", false);
        row("infinit", "infinit", false);
        row("two signs", "+-1", false);
        row("sign alone", "-", false);
        row("letters", "abc", false);
        row("chinese", QString::fromUtf8("\xE4\xB8\x80"), false);
    }
    void is_number() {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(qv::is_number(text), expected);
        // The check and the conversion must agree on each text: a value comes back exactly when
        // is_number accepts it.
        QCOMPARE(qv::to_number(text).has_value(), expected);
    }

    void conversion_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << "12.5" << 12.5;
        QTest::newRow("underscores") << "1_000.5" << 1000.5;
        QTest::newRow("fullwidth") << QString::fromUtf8("\xEF\xBC\x91\xEF\xBC\x92") << 12.0;
        QTest::newRow("negative point") << "-.5" << -0.5;
        QTest::newRow("exponent underscores") << "1e1_0" << 1e10;
        QTest::newRow("nearest double") << "0.1" << 0.1;
        // This is 2^53 + 1, midway between the doubles ending in 992 and 994; the tie goes to the
        // one with the even last bit.
        QTest::newRow("tie to even") << "9007199254740993" << 9007199254740992.0;
        // The smallest positive double is about 4.94e-324, so this short text must reach it and
        // not drop to zero.
        QTest::newRow("subnormal") << "5e-324" << std::numeric_limits<double>::denorm_min();
        QTest::newRow("overflow") << "-1e400" << -std::numeric_limits<double>::infinity();
        QTest::newRow("inf word") << "+INF" << std::numeric_limits<double>::infinity();
    }
    void conversion() {
        QFETCH(QString, text);
        QFETCH(double, expected);
        const auto v = qv::to_number(text);
        QVERIFY(v.has_value());
        QCOMPARE(*v, expected);
    }

    void nan_and_finite() {
        // NaN equals nothing, itself included, so it is recognised with isnan, and its sign is
        // read from the sign bit.
        QVERIFY(std::isnan(*qv::to_number("nan")));
        QVERIFY(std::signbit(*qv::to_number("-nan")));
        QVERIFY(!qv::to_finite("nan").has_value());
        QVERIFY(!qv::to_finite("1e400").has_value());
        QVERIFY(!qv::to_finite("x").has_value());
        QCOMPARE(*qv::to_finite(" 3 "), 3.0);
    }

    void num_text_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 500.0 << "500.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("tenth") << 0.1 << "0.1";
        // The text has as many digits as are needed to read the same double back: 0.1 + 0.2 is not
        // the double nearest to 0.3, so it takes 17 digits.
        QTest::newRow("sum") << 0.1 + 0.2 << "0.30000000000000004";
        // Fixed notation runs from 1e-4 up to, but not including, 1e16, and a whole number gets
        // ".0". Outside that range an exponent of at least two digits is used, so 0.00001 becomes
        // 1e-05.
        QTest::newRow("1e-4 fixed") << 0.0001 << "0.0001";
        QTest::newRow("1e-5 exponent") << 0.00001 << "1e-05";
        QTest::newRow("small mantissa") << 1.5e-7 << "1.5e-07";
        QTest::newRow("below 1e16") << 1e15 << "1000000000000000.0";
        // Doubles of this size lie 2 apart, so this is the last one before 1e16 and the last whole
        // number in fixed notation.
        QTest::newRow("just below 1e16") << 9999999999999998.0 << "9999999999999998.0";
        QTest::newRow("1e16") << 1e16 << "1e+16";
        QTest::newRow("long 1e16") << 1.6000000000007876e+16 << "1.6000000000007876e+16";
        QTest::newRow("large exponent") << 1.5e300 << "1.5e+300";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("pi") << 3.141592653589793 << "3.141592653589793";
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << "inf";
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << "-inf";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "nan";
    }
    void num_text() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(qv::num_text(value), expected);
    }

    void round_to_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("expected");
        // 2.675 is stored as 2.67499999999999982236431605997495353221893310546875.
        QTest::newRow("binary below tie") << 2.675 << 2 << 2.67;
        // 0.125 and 0.375 are exact in binary and so are true ties: the even last digit wins, 2
        // for the first and 8 for the second. 2.675 and 1.005 only look like ties, as their
        // doubles lie just below.
        QTest::newRow("exact tie to even down") << 0.125 << 2 << 0.12;
        QTest::newRow("exact tie to even up") << 0.375 << 2 << 0.38;
        QTest::newRow("whole tie down") << 2.5 << 0 << 2.0;
        QTest::newRow("whole tie up") << 3.5 << 0 << 4.0;
        QTest::newRow("plain") << 1.23456 << 3 << 1.235;
        QTest::newRow("negative tie") << -0.125 << 2 << -0.12;
        QTest::newRow("1.005 is below") << 1.005 << 2 << 1.0;
        // More digits than the value needs leave it unchanged.
        QTest::newRow("many digits") << 0.1 << 20 << 0.1;
        // Negative digits round to the left of the point: with -1, 25 lies midway between 20 and
        // 30 and goes to the even 2. The smallest excess over the tie, in the next row, gives 30.
        QTest::newRow("tens tie to even down") << 25.0 << -1 << 20.0;
        QTest::newRow("tens just above tie") << 25.000000001 << -1 << 30.0;
        // To hundreds, 960 is 9.6 and rounds to 10, so the result gains a digit.
        QTest::newRow("hundreds carry") << 960.0 << -2 << 1000.0;
        // 8.4779586848434e+21 divided by 100 is not exact; the digits of the value are.
        QTest::newRow("large hundreds") << 8.4779586848434e+21 << -2 << 8.4779586848434e+21;
    }
    void round_to() {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(double, expected);
        QCOMPARE(qv::round_to(value, digits), expected);
    }
    void round_to_keeps_sign_of_zero() {
        // -0.0 and 0.0 compare equal, so only the sign bit shows that a negative value rounded to
        // zero keeps its sign.
        QVERIFY(std::signbit(qv::round_to(-4.0, -1)));
        QVERIFY(std::signbit(qv::round_to(-0.004, 2)));
    }

    void round_whole_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("0.5") << 0.5 << 0.0;
        QTest::newRow("1.5") << 1.5 << 2.0;
        QTest::newRow("2.5") << 2.5 << 2.0;
        // Ties go to the even neighbour on both sides of zero: -2.5 rises to -2 while -3.5 falls
        // to -4.
        QTest::newRow("-2.5") << -2.5 << -2.0;
        QTest::newRow("-3.5") << -3.5 << -4.0;
        QTest::newRow("2.4999") << 2.4999 << 2.0;
        QTest::newRow("2.5001") << 2.5001 << 3.0;
    }
    void round_whole() {
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(qv::round_whole(value), expected);
    }

    void compact_text() {
        // The compact text drops the ".0" that num_text gives a whole number; other decimals stay.
        QCOMPARE(qv::compact_num_text(114.0), QString("114"));
        QCOMPARE(qv::compact_num_text(2.5), QString("2.5"));
        QCOMPARE(qv::int_text(-61), QString("-61"));
    }

    // A sum of typed values is shown with the decimals its operands carry, the value itself
    // is not touched.
    void sum_text_data() {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<QString>("difference");
        QTest::addColumn<QString>("sum");
        QTest::newRow("alpha 2.47") << 2.47 << 1.0 << "1.47"
                                    << "3.47";
        // The plain text of this sum would be 0.30000000000000004. Both operands carry one
        // decimal, so one is shown: 0.3.
        QTest::newRow("tenths") << 0.1 << 0.2 << "-0.1"
                                << "0.3";
        QTest::newRow("whole") << 5.0 << 3.0 << "2.0"
                               << "8.0";
        // The operand with more decimals decides: 0.0235 carries four and 0.97 two, so four are
        // shown.
        QTest::newRow("four decimals") << 0.0235 << 0.97 << "-0.9465"
                                       << "0.9935";
        QTest::newRow("small exponent") << 1.5e-05 << 1e-06 << "1.4e-05"
                                        << "1.6e-05";
        // Whole numbers beyond 2^53 keep the digits their doubles hold.
        QTest::newRow("large exponent") << 1.6e16 << 2.0 << "1.5999999999999998e+16"
                                        << "1.6000000000000002e+16";
        QTest::newRow("typed long") << 1.2345678 << 0.1 << "1.1345678"
                                    << "1.3345678";
    }
    void sum_text() {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(QString, difference);
        QFETCH(QString, sum);
        // The result is computed here and passed in; the list serves to tell how many decimals to
        // show.
        QCOMPARE(qv::sum_text(a - b, {a, b}), difference);
        QCOMPARE(qv::sum_text(a + b, {a, b}), sum);
    }

    void decimals_carried() {
        QCOMPARE(qv::decimals_carried(2.47), 2);
        QCOMPARE(qv::decimals_carried(3.0), 0);
        QCOMPARE(qv::decimals_carried(-0.0235), 4);
        // One decimal in the mantissa and five from the exponent make six. For 1.6e+16 the
        // exponent outweighs the mantissa's decimal, and the count stops at 0. NaN also counts as
        // 0.
        QCOMPARE(qv::decimals_carried(1.5e-05), 6);
        QCOMPARE(qv::decimals_carried(1.6e+16), 0);
        QCOMPARE(qv::decimals_carried(std::numeric_limits<double>::quiet_NaN()), 0);
    }
};

QTEST_APPLESS_MAIN(TestNumbers)
#include "test_numbers.moc"
