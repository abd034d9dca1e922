// The rules of the condition-diagram form that need no widget: the input check with its
// report, the automatic hole trays, the standard head, the total height, the davit choice
// and the pipe sizes.
#include "condition_diagram/input_check.h"
#include "condition_diagram/rules.h"
#include "condition_diagram/tables.h"

#include <QtTest>

using namespace condition_diagram;

namespace {

// The messages of the check, by rule: the numbered ones in their order, then the rules the
// drawing needs.
QString msg(const QString& rule) {
    // The table is built on the first call and kept for the later ones. The texts must match those
    // of the check character by character, since check() compares whole strings. A text that names
    // a limit carries %1, and wideDR also %2, to be filled from the numbers written after the
    // rule's name.
    static const QHash<QString, QString> m = {
        {"1", "塔板间距HT中含有非数字(或空)"},
        {"2", "塔顶空间HD中含有非数字(或空)"},
        {"3", "塔底空间HB中含有非数字(或空)"},
        {"4", "裙座高度H2中含有非数字(或空)"},
        {"5", "人孔/手孔分布中含有除','的非数字(或空)"},
        {"6", "接管N1外径中含有非数字(或空)"},
        {"7", "接管N1壁厚中含有非数字(或空)"},
        {"8", "接管N2外径中含有非数字(或空)"},
        {"9", "接管N2壁厚中含有非数字(或空)"},
        {"10", "接管N3外径中含有非数字(或空)"},
        {"11", "接管N3壁厚中含有非数字(或空)"},
        {"12", "接管N4外径中含有非数字(或空)"},
        {"13", "接管N4壁厚中含有非数字(或空)"},
        {"14", "接管N5外径中含有非数字(或空)"},
        {"15", "接管N5壁厚中含有非数字(或空)"},
        {"16", "塔板间距HT过小，注：软件中长度单位均为mm"},
        {"17", "塔顶空间HD过小，注：软件中长度单位均为mm"},
        {"18", "塔底空间HB过小，注：软件中长度单位均为mm"},
        {"19", "裙座高度H2过小，注：软件中长度单位均为mm"},
        {"20", "进料口板间距HF不能小于塔板间距HT"},
        {"21", "人孔/手孔分布的塔板序号数与人孔/手孔数NR不一致"},
        {"22", "进料板处必须开人孔/手孔，孔的塔板分布序号需包括进料板序号NF"},
        {"23", "第1块板通常不设人孔，孔的塔板分布序号不能包含：1，建议修改到：2"},
        {"24", "人孔/手孔分布的塔板序号数中含有重复值"},
        {"25", "设置人孔/手孔处板间距HR不能小于塔板间距HT"},
        {"26", "进料板的位置NF不能大于实际塔板数NP"},
        {"27", "接管N1的壁厚不能大于外半径"},
        {"whole", "人孔/手孔分布的塔板序号必须为整数"},
        {"range", "人孔/手孔分布的塔板序号不能小于1或大于实际塔板数NP"},
        {"dnN3", "接管N3的公称直径没有对应的标准法兰，公称直径不能大于1000"},
        {"fitN1", "接管N1的外径必须小于塔直径的一半"},
        {"fitN4", "接管N4的外径必须小于塔直径D"},
        {"sizeN2", "接管N2的外径和壁厚必须大于0"},
        {"sizeN3", "接管N3的外径和壁厚必须大于0"},
        {"holeHR", "设置人孔/手孔处板间距HR过小，须大于人孔/手孔直径DR加40mm，即大于%1mm"},
        {"holeHF", "进料口板间距HF过小，须大于人孔/手孔直径DR加40mm，即大于%1mm"},
        {"holeHD", "塔顶空间HD过小，须大于人孔/手孔直径DR加40mm，即大于%1mm"},
        {"holeHB", "塔底空间HB过小，须大于人孔/手孔直径DR加40mm，即大于%1mm"},
        {"holeH2", "裙座高度H2过小，须大于人孔/手孔直径DR加40mm，即大于%1mm"},
        {"nozzlesHD", "塔顶空间HD过小，容不下接管T2、N3的法兰及管口号，须不小于%1mm"},
        {"nozzlesHB", "塔底空间HB过小，容不下接管T1、L1、N5的法兰及管口号，须不小于%1mm"},
        {"nozzleHF", "进料口板间距HF过小，容不下接管N2的法兰，须不小于%1mm"},
        {"wideDR", "人孔/手孔直径DR过大，降液管之间容不下，塔直径D为%1mm时DR须不大于%2mm"},
        {"skirtN1", "裙座高度H2过小，容不下下封头、塔釜出料接管N1及其法兰和裙座开孔，须不小于%1mm"},
    };
    // "nozzlesHD=520", "wideDR=400/220": the message with the numbers it names, in turn.
    const QStringList parts = rule.split('=');
    // A name that is not in the table gives an empty string instead of an error. check() tests for
    // that, so a misspelt rule in a data row stops the row with the name shown.
    QString text = m.value(parts[0]);
    if (parts.size() == 2) {
        // Each arg() call replaces the lowest placeholder still in the text, so the order of the
        // numbers matters: for "wideDR=400/220" the first pass puts 400 at %1 and the second puts
        // 220 at %2.
        for (const QString& number : parts[1].split('/'))
            text = text.arg(number);
    }
    return text;
}

// The default form with the entries that start empty filled in.
CheckInput filled() {
    // The values form a column that passes every rule, so that a row of check_data() has to name
    // only what it changes. They depend on each other: the list holds NF 10, its three items match
    // NR 3, and HF 800 and HR 650 are not below HT 450. Changing one of them here shifts the
    // expected failures of many rows.
    CheckInput in;
    in.HT = "450";
    in.HD = "1000";
    in.HB = "1500";
    in.H2 = "3000";
    in.RK_FBU = "3,10,17";
    // Index 0 stands for nozzle N1 and index 4 for N5. The outside diameter 17 and the wall 2.5
    // are the pair that tube_size() gives for DN 10, which pipe_sizes() checks.
    for (int k = 0; k < 5; ++k) {
        in.DO[k] = "17";
        in.Th[k] = "2.5";
        in.DN[k] = "10";
    }
    in.D = 1000;
    in.HF = 800;
    in.HR = 650;
    in.DR = 450;
    in.NP = 20;
    in.NF = 10;
    in.NR = 3;
    return in;
}

// Overwrites in the record only the fields that the map names. The text entries take the value as
// it stands, even if it is no number, while the numeric fields are converted. A key that fits no
// branch is passed over without a message, so a misspelt key leaves the default column in place.
void apply(CheckInput& in, const QVariantMap& changes) {
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const QString k = it.key();
        // Going through text lets a row give either a string or a number: 300 and "300" both
        // become "300" and then 300.0 for a field such as HF.
        const QString v = it.value().toString();
        // The short names are compared whole and the nozzle keys by their first two letters, so
        // "D" and "DR" cannot be taken for "DO1" or "DN1". The digit after the prefix counts from
        // 1 and the arrays from 0, hence "DO3" writes DO[2]; the digit is not checked against the
        // array's size.
        if (k == "HT")
            in.HT = v;
        else if (k == "HD")
            in.HD = v;
        else if (k == "HB")
            in.HB = v;
        else if (k == "H2")
            in.H2 = v;
        else if (k == "RK")
            in.RK_FBU = v;
        else if (k == "HF")
            in.HF = v.toDouble();
        else if (k == "HR")
            in.HR = v.toDouble();
        else if (k == "DR")
            in.DR = v.toDouble();
        else if (k == "D")
            in.D = v.toDouble();
        else if (k == "NP")
            in.NP = v.toInt();
        else if (k == "NF")
            in.NF = v.toInt();
        else if (k == "NR")
            in.NR = v.toInt();
        else if (k.startsWith("DO"))
            in.DO[k.mid(2).toInt() - 1] = v;
        else if (k.startsWith("Th"))
            in.Th[k.mid(2).toInt() - 1] = v;
        else if (k.startsWith("DN"))
            in.DN[k.mid(2).toInt() - 1] = v;
    }
}

// Empties the five typed entries and the ten pipe sizes, fifteen texts in all, which is one for
// each of the rules 1 to 15. The nominal diameters and the numeric fields keep their values from
// filled().
QVariantMap all_empty() {
    QVariantMap m{{"HT", ""}, {"HD", ""}, {"HB", ""}, {"H2", ""}, {"RK", ""}};
    for (int k = 1; k <= 5; ++k) {
        m[QString("DO%1").arg(k)] = "";
        m[QString("Th%1").arg(k)] = "";
    }
    return m;
}

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot whose name ends in _data
// supplies the rows for the slot without that ending. The class has no fields, so no test depends
// on the outcome or the order of another.
class RulesTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives its changes to the filled() column and the complete list of rules that must
    // then fail. A rule that fires in addition breaks the row just as a missing one does, so many
    // rows also alter a second value merely to keep a neighbouring rule quiet.
    void check_data() {
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QStringList>("rules"); // the failed rules, in report order
        // This row is the baseline. If it fails, the other rows say little, because their expected
        // lists count on the untouched values passing.
        QTest::newRow("filled defaults pass") << QVariantMap{} << QStringList{};
        QStringList fifteen;
        for (int r = 1; r <= 15; ++r) {
            fifteen << QString::number(r);
        }
        // Just the fifteen "not a number" rules may fire. The rules on size, fit and the hole list
        // must stay silent when the text they need cannot be read.
        QTest::newRow("all entries empty") << all_empty() << fifteen;
        // The limit itself is refused and anything above it accepted, so HT must be greater than
        // 90, and the fraction in 90.5 counts.
        QTest::newRow("HT 90 too small") << QVariantMap{{"HT", "90"}} << QStringList{"16"};
        QTest::newRow("HT 90.5 passes") << QVariantMap{{"HT", "90.5"}} << QStringList{};
        // Failing a basic limit does not hide the later rules for the same space. The limits
        // follow from the defaults: 450 + 40 = 490 for the manhole, and 4 × 130 = 520 for the
        // tags, whose axes lie a quarter of the space apart.
        QTest::newRow("HD HB H2 at 100") << QVariantMap{{"HD", "100"}, {"HB", "100"}, {"H2", "100"}}
                                         << QStringList{"17",
                                                        "18",
                                                        "19",
                                                        "holeHD=490",
                                                        "holeHB=490",
                                                        "holeH2=490",
                                                        "nozzlesHD=520",
                                                        "nozzlesHB=520",
                                                        "skirtN1=880"};
        QTest::newRow("HF and HR equal to HT pass")
            << QVariantMap{{"HT", "800"}, {"HR", "800"}} << QStringList{};
        // HT 850 exceeds both HF 800 and HR 650 of the default column, so one change sets off two
        // rules. The row before it shows that equal spacings are allowed.
        QTest::newRow("HF and HR below HT")
            << QVariantMap{{"HT", "850"}} << QStringList{"20", "25"};
        QTest::newRow("NF equal to NP passes")
            << QVariantMap{{"NP", 10}, {"NF", 10}, {"RK", "3,10"}, {"NR", 2}} << QStringList{};
        // Three stages of the check fail together: an unreadable entry, NF 10 above NP 9, and the
        // listed tray 10 above NP 9. NR is lowered to 2 so that the count still matches the list.
        QTest::newRow("HB empty and NF above NP numbered in turn")
            << QVariantMap{{"HB", ""}, {"NP", 9}, {"RK", "3,10"}, {"NR", 2}}
            << QStringList{"3", "26", "range"};
        // The list is tested for being numeric with its commas taken out. "3 1017" has a blank
        // inside and is no number, whereas the leading blank in " 7,14" further down gets through
        // this test and fails a later one.
        QTest::newRow("blank after a comma") << QVariantMap{{"RK", "3, 10,17"}} << QStringList{"5"};
        // Joined, the items read "3.57", which is a number, so rule 5 passes and it takes the test
        // of each item to find the fraction. The same holds for "71e1" and "37" in the next two
        // rows.
        QTest::newRow("decimal item")
            << QVariantMap{{"RK", "3.5,7"}, {"NF", 7}, {"NR", 2}} << QStringList{"whole"};
        QTest::newRow("exponent item")
            << QVariantMap{{"RK", "7,1e1"}, {"NF", 7}, {"NR", 2}} << QStringList{"whole"};
        // An empty item counts as an item: NR is 3 here, and rule 21 stays silent.
        QTest::newRow("empty item")
            << QVariantMap{{"RK", "3,,7"}, {"NF", 7}, {"NR", 3}} << QStringList{"whole"};
        QTest::newRow("duplicate item")
            << QVariantMap{{"RK", "7,7"}, {"NF", 7}, {"NR", 2}} << QStringList{"24"};
        // Duplicates are looked for among the texts, not the values, so "3" and "03" pass
        // together. The next row shows the same for tray 1: "01" is within the range and is not
        // the text "1".
        QTest::newRow("3 and 03 differ as texts")
            << QVariantMap{{"RK", "3,03"}, {"NF", 3}, {"NR", 2}} << QStringList{};
        QTest::newRow("01 is not tray 1")
            << QVariantMap{{"RK", "01,7"}, {"NF", 7}, {"NR", 2}} << QStringList{};
        // The item " 7" converts to a whole number, but the search for the feed tray compares
        // texts and does not find "7".
        QTest::newRow("leading blank misses NF")
            << QVariantMap{{"RK", " 7,14"}, {"NF", 7}, {"NR", 2}} << QStringList{"22"};
        QTest::newRow("full-width comma separates")
            << QVariantMap{{"RK", "7，14"}, {"NF", 7}, {"NR", 2}} << QStringList{};
        QTest::newRow("NR 0 with a list") << QVariantMap{{"NR", 0}} << QStringList{"21"};
        // Tray 1 breaks its own rule but not the range rule, whose lower end is 1. Tray 0 two rows
        // on is the reverse case.
        QTest::newRow("tray 1 listed") << QVariantMap{{"RK", "1,10,17"}} << QStringList{"23"};
        QTest::newRow("tray beyond NP") << QVariantMap{{"RK", "3,10,21"}} << QStringList{"range"};
        QTest::newRow("tray 0") << QVariantMap{{"RK", "0,10,17"}} << QStringList{"range"};
        // Half of the default outside diameter 17 is 8.5. A wall of 9 is refused, and the next row
        // shows that exactly 8.5 is still accepted.
        QTest::newRow("wall above half the diameter")
            << QVariantMap{{"Th1", "9"}} << QStringList{"27"};
        QTest::newRow("wall of half the diameter passes")
            << QVariantMap{{"Th1", "8.5"}} << QStringList{};
        QTest::newRow("DN without a flange") << QVariantMap{{"DN3", "1200"}} << QStringList{"dnN3"};
        // The outlet must be narrower than half of D 1000, so 500 is refused and 499 passes. N4 is
        // measured against the whole of D instead, which makes 1000 its first refused value.
        QTest::newRow("bottom outlet as wide as the radius")
            << QVariantMap{{"DO1", "500"}} << QStringList{"fitN1"};
        QTest::newRow("bottom outlet just inside") << QVariantMap{{"DO1", "499"}} << QStringList{};
        QTest::newRow("top nozzle as wide as the head")
            << QVariantMap{{"DO4", "1000"}} << QStringList{"fitN4"};
        // Negative sizes are readable numbers, so rules 8 and 9 pass. One message covers both the
        // diameter and the wall.
        QTest::newRow("negative pipe")
            << QVariantMap{{"DO2", "-50"}, {"Th2", "-30"}} << QStringList{"sizeN2"};
        QTest::newRow("pipe without a wall") << QVariantMap{{"Th3", "0"}} << QStringList{"sizeN3"};
        // Columns whose manholes or nozzles do not fit their spaces, and the tightest that do:
        // a space holding a manhole, and the skirt with its opening, must exceed DR by 40; T2 and
        // N3 at a quarter and half of HD, T1 and L1 at a quarter and half of HB, need their flanges
        // 20 apart and a tag's height (130) between their axes; N5's flange 20 clear of both ends
        // of HB, N2's 20 clear of both tray lines of HF; every circle 10 clear of the downcomers,
        // which stand 0.6·D apart.
        QTest::newRow("HR 300 with DN450")
            << QVariantMap{{"HT", "300"}, {"HR", 300}} << QStringList{"holeHR=490"};
        // HR 450 equals the default HT and so passes rule 25; only the manhole needs more room.
        // Where HR is smaller, as in the row above, HT is lowered to 300 for the same reason.
        QTest::newRow("HR 450 with DN450") << QVariantMap{{"HR", 450}} << QStringList{"holeHR=490"};
        // The hole limit is exclusive: 490 is refused and 491 passes. The nozzle and skirt limits
        // further down are inclusive, so there the number in the message is itself accepted.
        QTest::newRow("HR at DR plus the clearance")
            << QVariantMap{{"HT", "300"}, {"HR", 490}} << QStringList{"holeHR=490"};
        QTest::newRow("HR just over DR plus the clearance")
            << QVariantMap{{"HT", "300"}, {"HR", 491}} << QStringList{};
        QTest::newRow("HF 450 with DN450")
            << QVariantMap{{"HT", "300"}, {"HF", 450}} << QStringList{"holeHF=490"};
        QTest::newRow("HB 150 with DN450")
            << QVariantMap{{"HB", "150"}} << QStringList{"holeHB=490", "nozzlesHB=520"};
        QTest::newRow("HD at DR plus the clearance")
            << QVariantMap{{"HD", "490"}} << QStringList{"holeHD=490", "nozzlesHD=520"};
        // The skirt holds the bottom head, N1's outlet (down half the radius and round a bend of
        // that radius where that leaves the nozzle 20 mm over the base and the anchor bolts, else
        // shorter, down to a standard elbow of 1.5 times its outside diameter) and the opening
        // with its label, 20 mm clear of each other: halfway down on the axis, else between the
        // left wall and the pipe, else below the head and the pipe. The form's column (N1 DN10,
        // a DN450 manhole) needs 880.
        QTest::newRow("H2 101 with DN450")
            << QVariantMap{{"H2", "101"}} << QStringList{"holeH2=490", "skirtN1=880"};
        QTest::newRow("H2 at DR plus the clearance")
            << QVariantMap{{"H2", "490"}} << QStringList{"holeH2=490", "skirtN1=880"};
        // The rows from 101 to 880 climb through the limits one by one: 490 still breaks the hole
        // rule, 491 leaves only the skirt rule, 879 is one short, and 880 passes.
        QTest::newRow("H2 over DR plus the clearance, short of N1's outlet")
            << QVariantMap{{"H2", "491"}} << QStringList{"skirtN1=880"};
        QTest::newRow("H2 a millimetre short of the skirt's room")
            << QVariantMap{{"H2", "879"}} << QStringList{"skirtN1=880"};
        QTest::newRow("H2 at the skirt's room passes")
            << QVariantMap{{"H2", "880"}} << QStringList{};
        // The head alone is 25 + 1500 / 4 = 400 deep, more than the whole skirt. DR 200 needs just
        // over 240, so H2 250 passes the hole rule and the row isolates the skirt's.
        QTest::newRow("H2 250 under D 1500's head")
            << QVariantMap{{"D", 1500}, {"DR", 200}, {"H2", "250"}, {"DO1", "57"}, {"DN1", "50"}}
            << QStringList{"skirtN1=920"};
        // Skirts engineers build: the height set by the process, not by the diameter.
        const QVariantMap dn150{{"DO1", "168"}, {"Th1", "6"}, {"DN1", "150"}};
        const QVariantMap dn200{{"DO1", "219"}, {"Th1", "8"}, {"DN1", "200"}};
        // Entries of the second map replace those of the first. The first is taken by value, so
        // the merged result is a new map and dn150 and dn200 can be used again in later rows.
        const auto with = [](QVariantMap m, const QVariantMap& more) {
            for (auto it = more.begin(); it != more.end(); ++it)
                m[it.key()] = it.value();
            return m;
        };
        QTest::newRow("D 4000 on a 3 m skirt, N1 DN150")
            << with({{"D", 4000}, {"H2", "3000"}}, dn150) << QStringList{};
        QTest::newRow("D 3000 on 2 m") << QVariantMap{{"D", 3000}, {"H2", "2000"}} << QStringList{};
        QTest::newRow("D 2000 on 1.5 m")
            << QVariantMap{{"D", 2000}, {"H2", "1500"}} << QStringList{};
        QTest::newRow("D 1500 on 1.2 m")
            << QVariantMap{{"D", 1500}, {"H2", "1200"}} << QStringList{};
        QTest::newRow("D 1000 on 1 m") << QVariantMap{{"D", 1000}, {"H2", "1000"}} << QStringList{};
        QTest::newRow("D 4200 on 2.5 m, N1 DN200")
            << with({{"D", 4200}, {"DR", 600}, {"H2", "2500"}}, dn200) << QStringList{};
        QTest::newRow("D 1000 on 500 mm")
            << QVariantMap{{"D", 1000}, {"H2", "500"}} << QStringList{"skirtN1=880"};
        QTest::newRow("D 2000 on 800 mm")
            << QVariantMap{{"D", 2000}, {"H2", "800"}} << QStringList{"skirtN1=1100"};
        QTest::newRow("D 4000 on 1.3 m, N1 DN150")
            << with({{"D", 4000}, {"H2", "1300"}}, dn150) << QStringList{"skirtN1=1948"};
        // Each needed height is pinned by a skirt one millimetre lower. The row for D 4000 below
        // adds the other side, with 1947 refused and 1948 accepted.
        QTest::newRow("D 1500 with N1 DN50 needs 989")
            << QVariantMap{{"D", 1500}, {"H2", "988"}, {"DO1", "60"}, {"Th1", "4"}, {"DN1", "50"}}
            << QStringList{"skirtN1=989"};
        QTest::newRow("D 4200 with N1 DN200 needs 2176")
            << with({{"D", 4200}, {"H2", "2175"}}, dn200) << QStringList{"skirtN1=2176"};
        QTest::newRow("D 4000 a millimetre short, N1 DN150")
            << with({{"D", 4000}, {"H2", "1947"}}, dn150) << QStringList{"skirtN1=1948"};
        QTest::newRow("D 4000 at the skirt's room, N1 DN150")
            << with({{"D", 4000}, {"H2", "1948"}}, dn150) << QStringList{};
        // A fraction is not rounded in the column's favour: 519.5 fails just like 519, and both
        // messages name 520.
        QTest::newRow("HD and HB short of the tags' room")
            << QVariantMap{{"HD", "519"}, {"HB", "519.5"}}
            << QStringList{"nozzlesHD=520", "nozzlesHB=520"};
        QTest::newRow("HD and HB with room for the tags pass")
            << QVariantMap{{"HD", "520"}, {"HB", "520"}} << QStringList{};
        QTest::newRow("HR, HD and HB 600 with DN450 pass")
            << QVariantMap{{"HR", 600}, {"HD", "600"}, {"HB", "600"}} << QStringList{};
        // At HD 600 the axes of T2 and N3 are 150 apart, which is enough for a tag of 130, so here
        // the flanges decide. HD 610 moves the axes to 152.5 and passes.
        QTest::newRow("N3 DN80 beside T2 needs HD 610")
            << QVariantMap{{"DN3", "80"}, {"HD", "600"}} << QStringList{"nozzlesHD=610"};
        QTest::newRow("N3 DN80 in HD 610 passes")
            << QVariantMap{{"DN3", "80"}, {"HD", "610"}} << QStringList{};
        // Taking 20 off each end of 635 leaves 595 for the flange. N2 in the HF rows works alike:
        // 530 leaves 490 for DN350, and 580 leaves 540 for DN400.
        QTest::newRow("N5 DN450 needs HB 635")
            << QVariantMap{{"DN5", "450"}, {"HB", "634"}} << QStringList{"nozzlesHB=635"};
        QTest::newRow("N5 DN450 in HB 635 passes")
            << QVariantMap{{"DN5", "450"}, {"HB", "635"}} << QStringList{};
        // The largest hole is 0.6·D less 10 on both sides: 240 - 20 = 220 for D 400, and 480 - 20
        // = 460 for D 800, which takes a DN450 but not a DN500.
        QTest::newRow("D 400 with DN450")
            << QVariantMap{{"D", 400}} << QStringList{"wideDR=400/220"};
        QTest::newRow("D 500 with DN450")
            << QVariantMap{{"D", 500}} << QStringList{"wideDR=500/280"};
        QTest::newRow("D 700 with DN450")
            << QVariantMap{{"D", 700}} << QStringList{"wideDR=700/400"};
        QTest::newRow("D 800 with DN450 passes") << QVariantMap{{"D", 800}} << QStringList{};
        QTest::newRow("D 800 with DN500")
            << QVariantMap{{"D", 800}, {"DR", 500}} << QStringList{"wideDR=800/460"};
        QTest::newRow("D 900 with DN600")
            << QVariantMap{{"D", 900}, {"DR", 600}} << QStringList{"wideDR=900/520"};
        QTest::newRow("D 1000 with DN600")
            << QVariantMap{{"D", 1000}, {"DR", 600}} << QStringList{"wideDR=1000/580"};
        QTest::newRow("D 1100 with DN600 passes")
            << QVariantMap{{"D", 1100}, {"DR", 600}} << QStringList{};
        QTest::newRow("D 400 with a DN250 handhole")
            << QVariantMap{{"D", 400}, {"DR", 250}} << QStringList{"wideDR=400/220"};
        QTest::newRow("D 400 with a DN200 handhole passes")
            << QVariantMap{{"D", 400}, {"DR", 200}} << QStringList{};
        // DR is lowered to 250, which needs just over 290, so HF 400 fails for the flange alone.
        // The row with DN450 and DN400 below shows both rules, the hole's first.
        QTest::newRow("HF 400 with N2 DN350")
            << QVariantMap{{"HT", "300"}, {"HF", 400}, {"DR", 250}, {"DN2", "350"}}
            << QStringList{"nozzleHF=530"};
        QTest::newRow("HF 530 with N2 DN350 passes")
            << QVariantMap{{"HT", "300"}, {"HF", 530}, {"DN2", "350"}} << QStringList{};
        QTest::newRow("HF 450 with N2 DN400")
            << QVariantMap{{"HT", "300"}, {"HF", 450}, {"DR", 250}, {"DN2", "400"}}
            << QStringList{"nozzleHF=580"};
        QTest::newRow("HF 450 with DN450 and N2 DN400: both rules")
            << QVariantMap{{"HT", "300"}, {"HF", 450}, {"DN2", "400"}}
            << QStringList{"holeHF=490", "nozzleHF=580"};
        QTest::newRow("HF 600 with N2 DN400 passes")
            << QVariantMap{{"HF", 600}, {"DN2", "400"}} << QStringList{};
        // With the feed on tray 1, neither the hole nor the flange is measured against HF,
        // although 400 would be too small for both. What remains is the objection to tray 1 in the
        // list.
        QTest::newRow("N2 unchecked without a feed spacing")
            << QVariantMap{{"NF", 1},     {"RK", "1"}, {"NR", 1},
                           {"HT", "300"}, {"HF", 400}, {"DN2", "400"}}
            << QStringList{"23"};
        QTest::newRow("large handhole in the smallest HR passes")
            << QVariantMap{{"DR", 250}, {"HT", "300"}, {"HR", 300}, {"HF", 400}} << QStringList{};
        QTest::newRow("small handholes in small spacings pass")
            << QVariantMap{{"DR", 100}, {"HT", "91"}, {"HR", 141}, {"HF", 141}} << QStringList{};
        // The one hole is on the feed tray and takes HF, so HR 300 is not held to the manhole's
        // 490. HT is lowered to 300 because rule 25 compares HR with it all the same.
        QTest::newRow("HR unused where only the feed tray has a hole")
            << QVariantMap{{"RK", "10"}, {"NR", 1}, {"HT", "300"}, {"HR", 300}} << QStringList{};
        QTest::newRow("HD, HB and H2 not numbers: only their own rules")
            << QVariantMap{{"HD", "x"}, {"HB", ""}, {"H2", "-"}} << QStringList{"2", "3", "4"};
        // HD 510 is below the 520 that the tags need, yet that rule is left out, because it cannot
        // be worked out without N3's flange.
        QTest::newRow("N3 without a flange row: only its own rule")
            << QVariantMap{{"DN3", "1200"}, {"HD", "510"}} << QStringList{"dnN3"};
        // Text such as "inf" and "nan" converts to a double without error, so the check has to
        // demand a finite value as well.
        QTest::newRow("HT infinite") << QVariantMap{{"HT", "inf"}} << QStringList{"1"};
        QTest::newRow("HT overflows") << QVariantMap{{"HT", "1e999"}} << QStringList{"1"};
        QTest::newRow("outside diameter nan") << QVariantMap{{"DO2", "nan"}} << QStringList{"8"};
        // Each item alone is a finite number, but joined they read "1e999", which overflows. The
        // long list below is too large as well when joined and must still pass, so the test for
        // digits cannot rest on the conversion alone.
        QTest::newRow("hole list overflows when joined")
            << QVariantMap{{"RK", "1e9,99"}, {"NR", 2}} << QStringList{"5"};
        // Joined, the trays of a tall column make a numeral far beyond any double.
        QStringList trays, with_decimal;
        // The list starts at 2 to keep clear of the rule on tray 1 and runs up to NP, which makes
        // 199 items, the NR of the two rows.
        for (int n = 2; n <= 200; ++n) {
            trays << QString::number(n);
        }
        with_decimal = trays;
        // The change reaches only the copy; trays keeps its "200". Still, 200.5 must be reported
        // as a fraction and not also as out of range.
        with_decimal.last() = "200.5";
        QTest::newRow("every tray of 200 listed")
            << QVariantMap{{"RK", trays.join(',')}, {"NP", 200}, {"NR", 199}} << QStringList{};
        QTest::newRow("long list with a decimal item")
            << QVariantMap{{"RK", with_decimal.join(',')}, {"NP", 200}, {"NR", 199}}
            << QStringList{"whole"};
    }

    void check() {
        QFETCH(QVariantMap, changes);
        QFETCH(QStringList, rules);
        CheckInput in = filled();
        apply(in, changes);
        QStringList expected;
        for (const QString& r : rules) {
            // Without this test a misspelt rule would put an empty string in the expected list,
            // and the comparison below would fail without showing the cause.
            QVERIFY2(!msg(r).isEmpty(), qPrintable(r));
            expected << msg(r);
        }
        const CheckResult result = check_inputs(in);
        // Lists are equal only with the same texts in the same order, so this also fixes the order
        // of the report.
        QCOMPARE(result.failures(), expected);
        QCOMPARE(result.passed(), expected.isEmpty());
    }

    void notice_only_when_every_dn_is_the_default() {
        CheckInput in = filled();
        QCOMPARE(
            check_inputs(in).prompt,
            QStringLiteral("    ⚠️提示：接管的公称直径均为默认值,请确认"));
        // One nozzle off the default is enough to drop the notice. The notice is no failure: the
        // column passes both with it and without it.
        in.DN[4] = "15";
        in.DO[4] = "21";
        QVERIFY(check_inputs(in).prompt.isEmpty());
        QVERIFY(check_inputs(in).passed());
    }

    void report_layout() {
        // The time is handed in as text, so the whole report can be compared, line breaks and
        // indents included.
        const QString stamp = QStringLiteral("Mon Dec 21 10:00:00 2026");
        CheckResult ok;
        ok.prompt =
            QStringLiteral("    ⚠️提示：接管的公称直径均为默认值,请确认");
        QCOMPARE(check_report_text(ok, stamp),
                 stamp + "\nℹ️数据检查完成,结果如下：\n       ✅数据合理\n" +
                     ok.prompt);
        CheckResult bad;
        // The numbers in the report count the failures found, not the rules: rule 26 appears as
        // "2." because it is the second. With an empty prompt the text ends in a line break.
        bad.fail(msg("3"));
        bad.fail(msg("26"));
        QCOMPARE(check_report_text(bad, stamp),
                 stamp + "\nℹ️数据检查完成,结果如下：\n    ❌1." + msg("3") +
                     "\n    ❌2." + msg("26") + "\n");
    }

    void hole_trays_data() {
        QTest::addColumn<int>("NP");
        QTest::addColumn<int>("NF");
        QTest::addColumn<QList<int>>("trays");
        // The trays run in steps of 7 both ways from NF. From 10 this gives 3 and 17, and the
        // next, 24, is above NP 20. From 8 the lower step lands on tray 1, which is moved to 2.
        QTest::newRow("NF 10") << 20 << 10 << QList<int>{3, 10, 17};
        QTest::newRow("NF 8") << 20 << 8 << QList<int>{2, 8, 15};
        QTest::newRow("NF 1, tray 1 moved to 2") << 20 << 1 << QList<int>{2, 8, 15};
        QTest::newRow("NF 20") << 20 << 20 << QList<int>{6, 13, 20};
        // Tray 0 only starts the steps and is not listed itself, so the result is 7 and 14. With
        // NP 5 the first step is already past the top and the list is empty.
        QTest::newRow("NF 0") << 20 << 0 << QList<int>{7, 14};
        // The start is kept even above NP: 25 stays in the list, and 4, 11 and 18 are counted down
        // from it.
        QTest::newRow("NF above NP") << 20 << 25 << QList<int>{4, 11, 18, 25};
        QTest::newRow("none") << 5 << 0 << QList<int>{};
        QList<int> big;
        for (int t = 4; t <= 200; t += 7) {
            big << t;
        }
        QTest::newRow("NP 200 NF 200") << 200 << 200 << big;
    }
    void hole_trays() {
        QFETCH(int, NP);
        QFETCH(int, NF);
        QFETCH(QList<int>, trays);
        QCOMPARE(cal_rk_num_fbu(NP, NF), trays);
    }

    void standard_head_data() {
        QTest::addColumn<int>("D");
        QTest::addColumn<int>("h1");
        QTest::addColumn<int>("H1");
        // H1 is h1 plus a quarter of D: 25 + 100 = 125 here. The straight part h1 is 25 up to D
        // 2000 and 40 from 2100, where H1 is 40 + 525 = 565.
        QTest::newRow("400") << 400 << 25 << 125;
        QTest::newRow("1000") << 1000 << 25 << 275;
        QTest::newRow("2000") << 2000 << 25 << 525;
        QTest::newRow("2100") << 2100 << 40 << 565;
        QTest::newRow("5000") << 5000 << 40 << 1290;
    }
    void standard_head() {
        QFETCH(int, D);
        QFETCH(int, h1);
        QFETCH(int, H1);
        // The namespace is needed because this slot has the same name and hides the function
        // inside the class.
        QCOMPARE(condition_diagram::standard_head(D), std::make_pair(h1, H1));
    }

    void total_height_data() {
        QTest::addColumn<QString>("HT");
        QTest::addColumn<QString>("h1");
        QTest::addColumn<int>("NR");
        QTest::addColumn<QString>("H");
        // Twenty trays have 19 spacings: one HF, NR - 1 = 2 of HR and 16 of HT. That is 800 + 1300
        // + 7200, and with HD, HB and H2 (5500) and the head's 275 it makes 15075.
        QTest::newRow("example") << "450"
                                 << "25" << 3 << "15075.0";
        // NR - 1 is -1 here, so one HR is taken off and 19 HT are counted: 5500 + 275 + 800 - 650
        // + 8550 = 14475.
        QTest::newRow("NR 0 subtracts one HR") << "450"
                                               << "25" << 0 << "14475.0";
        QTest::newRow("h1 empty") << "450"
                                  << "" << 3 << "输入不完整";
        QTest::newRow("HT not a number") << "abc"
                                         << "25" << 3 << "输入不完整";
        QTest::newRow("HT infinite") << "inf"
                                     << "25" << 3 << "输入不完整";
        QTest::newRow("decimal spacing") << "450.5"
                                         << "25" << 3 << "15083.0";
        // The entry itself is finite, but sixteen times it is not. An overflowing sum gives the
        // same text as a missing entry.
        QTest::newRow("sum beyond the doubles") << "1e308"
                                                << "25" << 3 << "输入不完整";
    }
    void total_height() {
        QFETCH(QString, HT);
        QFETCH(QString, h1);
        QFETCH(int, NR);
        QFETCH(QString, H);
        HeightInput in{HT, "1000", "1500", "3000", "275", h1, 20, NR, 800, 650};
        QCOMPARE(cal_total_h(in), H);
    }

    void davit_choice_data() {
        QTest::addColumn<int>("D");
        QTest::addColumn<int>("W");
        QTest::addColumn<int>("S");
        // Columns are D, W and S. S 0 means that no reach is chosen, up to D 700. W goes from 500
        // to 1000 between D 1700 and 1800, and S stays at 3000 from D 3800 on.
        const int rows[][3] = {
            {400, 500, 0},      {700, 500, 0},      {800, 500, 800},    {1000, 500, 900},
            {1200, 500, 1000},  {1300, 500, 1100},  {1400, 500, 1200},  {1600, 500, 1300},
            {1700, 500, 1400},  {1800, 1000, 1500}, {2100, 1000, 1600}, {2300, 1000, 1800},
            {2600, 1000, 2000}, {2900, 1000, 2200}, {3200, 1000, 2400}, {3400, 1000, 2600},
            {3500, 1000, 2800}, {3800, 1000, 3000}, {5000, 1000, 3000}};
        for (const auto& r : rows) {
            QTest::newRow(qPrintable(QString::number(r[0]))) << r[0] << r[1] << r[2];
        }
    }
    void davit_choice() {
        QFETCH(int, D);
        QFETCH(int, W);
        QFETCH(int, S);
        QCOMPARE(auto_davit_choice(D), std::make_pair(W, S));
    }

    void davit_table() {
        const auto& rows = david_sta_size();
        QCOMPARE(rows.front().No, QStringLiteral("HG/T21639-1"));
        const auto r37 = find_davit(1000, 2400);
        // QVERIFY leaves the slot when it fails, so the lines below do not read through an empty
        // result.
        QVERIFY(r37);
        // The 26 reaches of W 500 come first in the numbering. 2400 is the eleventh reach of W
        // 1000, and 26 + 11 gives 37.
        QCOMPARE(r37->No, QStringLiteral("HG/T21639-37"));
        QCOMPARE(r37->OD, 273.0);
        QCOMPARE(r37->e, 350.0);
        QCOMPARE(r37->a(11), r37->Th);
        QCOMPARE(r37->a(25), 24.0);
        QCOMPARE(r37->a(17), 575.0);
        QCOMPARE(rows[0].a(25), 20.0);
        QCOMPARE(rows[0].a(24), 240.0);
        QCOMPARE(rows[0].a(34), 290.0);
        QVERIFY(!find_davit(1000, 800));
        QCOMPARE(davit_key(500, 800), QStringLiteral("常温吊柱W=500 S=800"));
        QCOMPARE(davit_reaches("500").size(), 26);
        QCOMPARE(davit_reaches("1000"),
                 QString("1000 1100 1200 1300 1400 1500 1600 1800 2000 2200 2400 2600 2800 3000")
                     .split(' '));
        // Every pair the two boxes can show has its row.
        for (const QString w : {"500", "1000"}) {
            for (const QString& s : davit_reaches(w)) {
                QVERIFY(find_davit(w.toInt(), s.toInt()));
            }
        }
    }

    void pipe_sizes_data() {
        QTest::addColumn<double>("DN");
        QTest::addColumn<double>("DO");
        QTest::addColumn<double>("Th");
        QTest::newRow("10") << 10.0 << 17.0 << 2.5;
        QTest::newRow("20") << 20.0 << 27.0 << 2.5;
        QTest::newRow("25") << 25.0 << 34.0 << 4.0;
        QTest::newRow("300") << 300.0 << 325.0 << 10.0;
        QTest::newRow("900") << 900.0 << 914.0 << 12.0;
        QTest::newRow("2000") << 2000.0 << 2032.0 << 16.0;
    }
    void pipe_sizes() {
        QFETCH(double, DN);
        QFETCH(double, DO);
        QFETCH(double, Th);
        const auto s = tube_size(DN);
        QVERIFY(s);
        QCOMPARE(s->outside_diameter, DO);
        QCOMPARE(s->wall_thickness, Th);
        // A size without a row gives an empty result, not the nearest one. The flange table ends
        // sooner than the pipe table: DN 2000 has a pipe, but DN 1200 has no flange.
        QVERIFY(!tube_size(12.5));
        QVERIFY(has_flange_row(1000));
        QVERIFY(!has_flange_row(1200));
    }
};

QTEST_MAIN(RulesTest)
#include "test_rules.moc"
