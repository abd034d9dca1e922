// The peer of the circles bench: a plain C-style program that keeps 100,000 circles in an
// array and writes the very file the engine saves for them (its empty drawing plus the
// circles) with stdio: one fprintf per circle, and the drawing's fixed frame (header, tables,
// blocks, objects) once, group by group. No Qt, no engine code.
//
//   fprintf_circles OUTPUT [COUNT]   writes COUNT circles (at least 1, default 100,000); prints
//                                    "seconds peak_kib" like the engine's run

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

namespace {

// Fills an array with a grid of circles, then writes a DXF text file section by section and
// reports the time and the peak memory. Small helpers each write one group, a code line followed
// by a value line, and larger ones build table records, blocks and layouts from them. They share
// two globals: the open file, which must be set before the first group is written, and the handle
// counter, which goes up with each object written. The order of the calls therefore decides the
// handles as well as the text, and moving one group changes the bytes the bench compares.
constexpr int kCircles = 100000;

// Opened and closed by main; the helpers write to it without a check, so it must be open before
// write() is called.
FILE* out = nullptr;
unsigned handle = 0x30; // where dxflib's writer starts numbering

// Right-aligned to three columns, so 0 becomes "  0" and 10 becomes " 10"; the circle format in
// write() spells out the same padding by hand.
void code(int gc) {
    std::fprintf(out, "%3d\n", gc);
}
// An empty value still writes its own blank line, which keeps code lines and value lines in step.
void str(int gc, const char* v) {
    code(gc);
    std::fprintf(out, "%s\n", v);
}
void integer(int gc, int v) {
    code(gc);
    std::fprintf(out, "%d\n", v);
}
// Used for handles: upper-case hex without prefix or padding, so 71 is written as 47.
void hex(int gc, unsigned v) {
    code(gc);
    std::fprintf(out, "%X\n", v);
}
// The shortest text that reads back as the same double, with ".0" on whole numbers.
void real(int gc, double v) {
    code(gc);
    // Also catches negative zero, which would otherwise be written with a minus sign.
    if (v == 0.0) {
        std::fprintf(out, "0.0\n");
        return;
    }
    // Whole numbers below 1e5 have no shorter exponent form.
    if (std::fabs(v) < 1e5 && v == std::trunc(v)) {
        std::fprintf(out, "%ld.0\n", static_cast<long>(v));
        return;
    }
    char tmp[40];
    // Seventeen significant digits restore any finite double, so the last try needs no check of
    // its own. 0.4 already reads back at 15 digits, and %g drops the trailing zeros, which leaves
    // "0.4".
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(tmp, sizeof tmp, "%.*g", precision, v);
        if (std::strtod(tmp, nullptr) == v) {
            break;
        }
    }
    // 100000 is not below the limit above and arrives here as "100000", with neither a point nor
    // an exponent, so it gets ".0"; "1e+15" stays as it is.
    std::fprintf(out, std::strpbrk(tmp, ".e") ? "%s\n" : "%s.0\n", tmp);
}
// DXF keeps the y and z of a point 10 and 20 codes above its x, so code 10 gives 10, 20 and 30.
// Points without a z are written with two real() calls instead.
void point(int gc, double x, double y, double z) {
    real(gc, x);
    real(gc + 10, y);
    real(gc + 20, z);
}
// Every call uses up a number, so an extra or missing one shifts the handles of all objects after
// it.
unsigned next() {
    return handle++;
}

struct Circle {
    double x, y, z, r;
};

// Only opens the table: the caller writes the count records it announces, and the closing ENDTAB.
void table_head(const char* name, unsigned h, int count) {
    str(0, "TABLE");
    str(2, name);
    hex(5, h);
    hex(330, 0);
    str(100, "AcDbSymbolTable");
    integer(70, count);
}
// Draws the record's handle itself and does not return it. Records whose handle is needed later,
// the text style and the block records, are written out by hand in write() instead.
void record_head(const char* type, unsigned owner, const char* subclass, int handle_code = 5) {
    str(0, type);
    hex(handle_code, next());
    hex(330, owner);
    str(100, "AcDbSymbolTableRecord");
    str(100, subclass);
}

// Uses two handles, one for BLOCK and one for ENDBLK, both owned by the block record. The paper
// flag has to mark both ends.
void block(const char* name, unsigned owner, bool paper) {
    str(0, "BLOCK");
    hex(5, next());
    hex(330, owner);
    str(100, "AcDbEntity");
    if (paper) {
        integer(67, 1);
    }
    str(8, "0");
    str(100, "AcDbBlockBegin");
    str(2, name);
    integer(70, 0);
    point(10, 0, 0, 0);
    str(3, name);
    str(1, "");
    str(0, "ENDBLK");
    hex(5, next());
    hex(330, owner);
    str(100, "AcDbEntity");
    if (paper) {
        integer(67, 1);
    }
    str(8, "0");
    str(100, "AcDbBlockEnd");
}

// The handle h comes from the caller, because the layout dictionary names it before this object is
// written.
void layout(unsigned h, unsigned layouts, const char* name, int order, unsigned br) {
    str(0, "LAYOUT");
    hex(5, h);
    hex(330, layouts);
    str(100, "AcDbPlotSettings");
    str(1, "");
    str(2, "DWG To PDF.pc3");
    str(4, "ISO_A4_(297.00_x_210.00_MM)");
    str(6, "");
    real(40, 7.5);
    real(41, 20.0);
    real(42, 7.5);
    real(43, 20.0);
    real(44, 297.0);
    real(45, 210.0);
    for (int gc : {46, 47, 48, 49, 140, 141}) {
        real(gc, 0.0);
    }
    real(142, 1.0);
    real(143, 1.0);
    // The flags add up to 1716, written in decimal. Code 70 appears again below with another
    // meaning, which the subclass marker before it decides.
    integer(70, 16 | 32 | 128 | 512 | 1024 | 4);
    integer(72, 1);
    integer(73, 0);
    integer(74, 1);
    str(7, "");
    integer(75, 0);
    real(147, 1.0);
    real(148, 0.0);
    real(149, 0.0);
    str(100, "AcDbLayout");
    str(1, name);
    integer(70, 1);
    integer(71, order);
    real(10, 0.0);
    real(20, 0.0);
    real(11, 297.0);
    real(21, 210.0);
    point(12, 0, 0, 0);
    point(14, 0, 0, 0);
    point(15, 0, 0, 0);
    real(146, 0.0);
    point(13, 0, 0, 0);
    point(16, 1, 0, 0);
    point(17, 0, 1, 0);
    integer(76, 0);
    hex(330, br);
}

// Needs the whole array up front, since the header holds the extents and comes before the circles.
void write(const Circle* circles, int n) {
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (int i = 0; i < n; ++i) {
        const Circle& c = circles[i];
        // The first circle sets all four limits, so the starting zeros never count as an edge. For
        // 100,000 circles x runs from -0.4 to 999.4 and y from -0.4 to 99.4.
        if (i == 0 || c.x - c.r < min_x) {
            min_x = c.x - c.r;
        }
        if (i == 0 || c.y - c.r < min_y) {
            min_y = c.y - c.r;
        }
        if (i == 0 || c.x + c.r > max_x) {
            max_x = c.x + c.r;
        }
        if (i == 0 || c.y + c.r > max_y) {
            max_y = c.y + c.r;
        }
    }
    str(0, "SECTION");
    str(2, "HEADER");
    str(9, "$ACADVER");
    str(1, "AC1015");
    str(9, "$DWGCODEPAGE");
    str(3, "ANSI_936");
    str(9, "$INSBASE");
    point(10, 0, 0, 0);
    str(9, "$EXTMIN");
    point(10, min_x, min_y, 0);
    str(9, "$EXTMAX");
    point(10, max_x, max_y, 0);
    str(9, "$LIMMIN");
    real(10, 0.0);
    real(20, 0.0);
    str(9, "$LIMMAX");
    real(10, 420.0);
    real(20, 297.0);
    str(9, "$LTSCALE");
    real(40, 1.0);
    str(9, "$CLAYER");
    str(8, "0");
    str(9, "$DIMSTYLE");
    str(2, "Standard");
    // The active style's sizes, as the engine writes them for a drawing without dimensions:
    // those of "Standard" below.
    str(9, "$DIMSCALE");
    real(40, 1.0);
    str(9, "$DIMASZ");
    real(40, 2.5);
    str(9, "$DIMEXO");
    real(40, 0.625);
    str(9, "$DIMEXE");
    real(40, 1.25);
    str(9, "$DIMTXT");
    real(40, 2.5);
    str(9, "$DIMGAP");
    real(40, 0.625);
    str(9, "$DIMLFAC");
    real(40, 1.0);
    str(9, "$DIMDEC");
    integer(70, 0);
    str(9, "$INSUNITS");
    integer(70, 4);
    str(9, "$MEASUREMENT");
    integer(70, 1);
    str(9, "$PLIMMIN");
    real(10, 0.0);
    real(20, 0.0);
    str(9, "$PLIMMAX");
    real(10, 297.0);
    real(20, 210.0);
    str(9, "$HANDSEED");
    // The seed must lie above every handle in the file. The sum is 462 + n, while the last handle
    // drawn below is 75 + n.
    hex(5, static_cast<unsigned>(200 + n + 1 + 3 + 1 + 1 + 0x100));
    str(0, "ENDSEC");
    str(0, "SECTION");
    str(2, "CLASSES");
    str(0, "ENDSEC");

    str(0, "SECTION");
    str(2, "TABLES");
    unsigned t = next();
    table_head("VPORT", t, 1);
    record_head("VPORT", t, "AcDbViewportTableRecord");
    str(2, "*Active");
    integer(70, 0);
    real(10, 0.0);
    real(20, 0.0);
    real(11, 1.0);
    real(21, 1.0);
    // The view height that shows all circles with a 5 % margin at the 1.5 aspect ratio written
    // below. With 100,000 circles the width decides: 999.8 * 1.05 / 1.5 = 699.86 against 99.8 *
    // 1.05 = 104.79.
    const double h = std::fmax((max_y - min_y) * 1.05, (max_x - min_x) * 1.05 / 1.5);
    real(12, (min_x + max_x) / 2);
    real(22, (min_y + max_y) / 2);
    real(13, 0.0);
    real(23, 0.0);
    real(14, 10.0);
    real(24, 10.0);
    real(15, 10.0);
    real(25, 10.0);
    point(16, 0, 0, 1);
    point(17, 0, 0, 0);
    real(40, h);
    real(41, 1.5);
    real(42, 50.0);
    real(43, 0.0);
    real(44, 0.0);
    real(50, 0.0);
    real(51, 0.0);
    integer(71, 0);
    integer(72, 1000);
    integer(73, 1);
    integer(74, 3);
    for (int gc : {75, 76, 77, 78}) {
        integer(gc, 0);
    }
    str(0, "ENDTAB");

    t = next();
    table_head("LTYPE", t, 3);
    const char* linetypes[3][2] = {{"ByBlock", ""}, {"ByLayer", ""}, {"Continuous", "Solid line"}};
    for (const auto& lt : linetypes) {
        record_head("LTYPE", t, "AcDbLinetypeTableRecord");
        str(2, lt[0]);
        integer(70, 0);
        str(3, lt[1]);
        integer(72, 65);
        integer(73, 0);
        real(40, 0.0);
    }
    str(0, "ENDTAB");

    t = next();
    table_head("LAYER", t, 1);
    record_head("LAYER", t, "AcDbLayerTableRecord");
    str(2, "0");
    integer(70, 0);
    integer(62, 7);
    str(6, "Continuous");
    integer(370, -3);
    str(0, "ENDTAB");

    t = next();
    table_head("STYLE", t, 1);
    str(0, "STYLE");
    // Kept because the dimension style refers to this text style by handle in its group 340.
    const unsigned standard_style = next();
    hex(5, standard_style);
    hex(330, t);
    str(100, "AcDbSymbolTableRecord");
    str(100, "AcDbTextStyleTableRecord");
    str(2, "Standard");
    integer(70, 0);
    real(40, 0.0);
    real(41, 1.0);
    real(50, 0.0);
    integer(71, 0);
    real(42, 2.5);
    str(3, "txt");
    str(4, "");
    str(0, "ENDTAB");

    for (const char* name : {"VIEW", "UCS"}) {
        table_head(name, next(), 0);
        str(0, "ENDTAB");
    }

    t = next();
    table_head("APPID", t, 1);
    record_head("APPID", t, "AcDbRegAppTableRecord");
    str(2, "ACAD");
    integer(70, 0);
    str(0, "ENDTAB");

    t = next();
    table_head("DIMSTYLE", t, 1);
    str(100, "AcDbDimStyleTable");
    // DXF gives the handle of a DIMSTYLE record under code 105 instead of 5.
    record_head("DIMSTYLE", t, "AcDbDimStyleTableRecord", 105);
    str(2, "Standard");
    integer(70, 0);
    real(40, 1.0);
    real(41, 2.5);
    real(42, 0.625);
    real(44, 1.25);
    integer(73, 0);
    integer(74, 0);
    integer(77, 1);
    real(140, 2.5);
    real(144, 1.0);
    real(147, 0.625);
    integer(271, 0);
    hex(340, standard_style);
    str(0, "ENDTAB");

    t = next();
    table_head("BLOCK_RECORD", t, 2);
    // Owners of the blocks, the circles and the layouts written later, so these records must get
    // their handles first.
    unsigned br[2];
    const char* names[2] = {"*Model_Space", "*Paper_Space"};
    for (int i = 0; i < 2; ++i) {
        str(0, "BLOCK_RECORD");
        br[i] = next();
        hex(5, br[i]);
        hex(330, t);
        str(100, "AcDbSymbolTableRecord");
        str(100, "AcDbBlockTableRecord");
        str(2, names[i]);
    }
    str(0, "ENDTAB");
    str(0, "ENDSEC");

    str(0, "SECTION");
    str(2, "BLOCKS");
    block("*Model_Space", br[0], false);
    block("*Paper_Space", br[1], true);
    str(0, "ENDSEC");

    str(0, "SECTION");
    str(2, "ENTITIES");
    // One formatted write per circle. Its coordinates are whole millimetres and its radius
    // 0.4, so one decimal is the shortest text that reads back as each value, with ".0" on
    // whole numbers, as the engine writes them; the bench compares the two files' hashes.
    for (int i = 0; i < n; ++i) {
        const Circle& c = circles[i];
        // The first circle gets handle 47 hex; the one with i = 12345 gets 3080 and the centre
        // 345.0, 12.0. One decimal would round finer coordinates or radii, so other input needs
        // real().
        std::fprintf(out,
                     "  0\nCIRCLE\n  5\n%X\n330\n%X\n100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n"
                     " 10\n%.1f\n 20\n%.1f\n 30\n%.1f\n 40\n%.1f\n",
                     next(), br[0], c.x, c.y, c.z, c.r);
    }
    str(0, "ENDSEC");

    str(0, "SECTION");
    str(2, "OBJECTS");
    // All five are drawn before anything is written, because the dictionaries point to objects
    // that follow them. The declaration runs left to right, which fixes the numbers.
    const unsigned root = next(), groups = next(), layouts = next();
    const unsigned model_layout = next(), paper_layout = next();
    str(0, "DICTIONARY");
    hex(5, root);
    hex(330, 0);
    str(100, "AcDbDictionary");
    integer(281, 1);
    str(3, "ACAD_GROUP");
    hex(350, groups);
    str(3, "ACAD_LAYOUT");
    hex(350, layouts);
    str(0, "DICTIONARY");
    hex(5, groups);
    hex(330, root);
    str(100, "AcDbDictionary");
    integer(281, 1);
    str(0, "DICTIONARY");
    hex(5, layouts);
    hex(330, root);
    str(100, "AcDbDictionary");
    integer(281, 1);
    str(3, "Layout1");
    hex(350, paper_layout);
    str(3, "Model");
    hex(350, model_layout);
    layout(model_layout, layouts, "Model", 0, br[0]);
    layout(paper_layout, layouts, "Layout1", 1, br[1]);
    str(0, "ENDSEC");
    str(0, "EOF");
}

} // namespace

// Exits with 2 on wrong arguments and 1 when memory or the file fails; the bench takes any code
// but 0 as a failed run.
int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: fprintf_circles OUTPUT [COUNT]\n");
        return 2;
    }
    // Text that is not a number becomes 0 here and is turned away by the check below.
    const int count = argc == 3 ? std::atoi(argv[2]) : kCircles;
    if (count < 1) {
        std::fprintf(stderr, "fprintf_circles: COUNT must be at least 1\n");
        return 2;
    }
    timespec t0{}, t1{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    Circle* circles = static_cast<Circle*>(std::malloc(sizeof(Circle) * count));
    if (!circles) {
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        // Rows of 1000, one unit apart: the integer division gives the row, so i = 12345 lands at
        // x 345, y 12.
        circles[i] = Circle{double(i % 1000), double(i / 1000), 0.0, 0.4};
    }
    out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    write(circles, count);
    // Buffered output may reach the file only here, so a full disk can show up this late; closing
    // before the second clock reading also puts that flush into the measured time.
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::free(circles);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    // The high-water mark of this process image (getrusage's would include the parent's).
    long kib = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            // The blank in the format matches the tab or spaces after the label. If the line is
            // not found, the peak is printed as 0.
            if (std::sscanf(line, "VmHWM: %ld", &kib) == 1) {
                break;
            }
        }
        std::fclose(status);
    }
    // The bench reads these two numbers from the start of the standard output, so nothing may be
    // printed before them.
    std::printf("%.6f %ld\n", double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9,
                kib);
    return 0;
}
