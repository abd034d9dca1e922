#pragma once

// The rooms the form's check guards, worked out here beside the drawing they guard and from
// the same primitives and places the drawing uses, so that a change to the drawing moves its
// bound with it: the top and bottom spaces for their nozzles, the feed spacing for N2, the
// widest manhole between the downcomers, and the skirt, which holds the bottom head, N1's
// outlet and the skirt's opening with its label.

#include "cad/sketch.h"
#include "condition_diagram/drawing/sheet_frames.h"

#include <QString>

#include <optional>
#include <vector>

namespace condition_diagram {

// What a space holding a manhole or handhole (the top and bottom spaces, the feed spacing, the
// spacing of every listed tray) must exceed its diameter by, mm: the circle, drawn halfway down
// the space, then stands more than half of it clear of the lines above and below (tray lines,
// tangent lines). A handhole of up to 250 fits the smallest manhole spacing on the form's
// list, 300.
inline constexpr double kManholeClearance = 40;

// What a manhole or handhole keeps, mm, to each of the downcomers either side of it: a DN450
// manhole in a column of D 800, whose downcomers stand 480 apart, leaves 15 either side.
inline constexpr double kDowncomerClearance = 10;

// The space a flange keeps to another flange on its wall and to the ends of its space (the
// tangent line and the tray line, whose dimensions' extension lines run out past the
// flanges), as a manhole circle keeps to the lines around it.
inline constexpr double kFlangeClearance = kManholeClearance / 2;

// What the skirt's opening, its label and its diameter text keep from the bottom head, N1's
// outlet pipe and flange, the anchor bolts, the skirt's walls and its base, and what N1's
// nozzle keeps from the base and the anchor bolts, mm.
inline constexpr double kSkirtClearance = 20;

// Where the nozzles of the top and bottom spaces stand: T2 and N3 a quarter and half of the top
// space down from the tangent line, T1 and L1 a quarter and half of the bottom space up on the
// right wall, N5 half of it up on the left.
inline constexpr double kT2Depth = 0.25;
inline constexpr double kN3Depth = 0.5;
inline constexpr double kT1Height = 0.25;
inline constexpr double kL1Height = 0.5;
inline constexpr double kN5Height = 0.5;
// The fixed small nozzles' flanges: T1 and T2 DN10, L1 DN25.
inline constexpr double kT1T2Dn = 10;
inline constexpr double kL1Dn = 25;

// The least top space for N3's flange (its outside diameter): between T2's and N3's axes go
// half of each flange and the clearance between them, and the tags, kTextHeight high and hung
// under their axes, one over the other.
double least_top_space(double n3_flange);
// The least bottom space for N5's flange: T1's and L1's flanges and tags need the room of the
// top space's pair; N5's flange needs the clearance to both ends of the space.
double least_bottom_space(double n5_flange);
// The least feed spacing for N2's flange, halfway down the spacing on the right wall: the
// flange and the clearance to the tray lines above and below.
double least_feed_spacing(double n2_flange);
// The widest manhole or handhole a column of diameter D takes: the tray symbols put the outlet
// weirs, and the downcomers below them, either side of the axis, and the circle drawn on the
// axis keeps kDowncomerClearance to each of them. Rounded to 0.1 mm.
double largest_hole(double D);

// The skirt opening's label: the column's last manhole mark, after M1, the marks of the
// feed and listed manhole spacings (holes of them) and the bottom space's.
QString skirt_opening_label(int holes);

// What the skirt's layout is worked out from, full-size mm; SCfactor 0 where the scale is not
// known yet (the form's check): the label is then taken kTextHeight high.
struct SkirtInput {
    double R = 0, H_Cylinder = 0, h1 = 0, Ha = 0;
    double N1_DO = 0, N1_Th = 0, N1_DN = 0;
    double R_RENKONG = 0;
    QString label; // the opening's label, "M<k>"
    int SCfactor = 0;
};

// How the skirt is drawn: N1's outlet runs from the bottom head on the axis down `drop` and
// through a bend of centre-line radius `drop` out to the shell's line, where N1's flange
// stands; the opening's circle at `opening`, and its label's top left corner where the opening
// left its usual place (else the label placement starts from the usual place).
struct SkirtLayout {
    double drop = 0;
    cad::Point opening;
    std::optional<cad::Point> label;
    bool clear = false; // everything kSkirtClearance apart
};

// The usual route, down R/2 and round a bend of R/2, where it leaves N1's nozzle
// kSkirtClearance clear of the base and of the anchor bolts and the opening a clear place; else
// the longest shorter drop with a bend of the same radius, down to a standard elbow of 1.5
// times N1's outside diameter, that leaves both. The opening halfway down the skirt on the axis
// where it is clear; else, nearest that height, on the side away from N1's bend (between the
// left wall and the pipe); else on the axis below the head and the pipe, nearest halfway down.
// Where the shortest outlet does not fit (a skirt the check refuses), the usual route and the
// usual place; where it fits but leaves the opening no place, the longest drop that fits and
// the usual place.
SkirtLayout skirt_layout(const SkirtInput& in);

// N1's nozzle point on the shell's line for the drop: the head at the pipe's wall, then the
// drop and the bend.
double outlet_y(double R, double H_Cylinder, double h1, double N1_DO, double drop);

// The least skirt height, whole mm, that holds the bottom head, N1's shortest outlet and the
// opening with its label, each kSkirtClearance clear; D the column's diameter, h1 its heads'
// straight flange, DR the opening's diameter.
double least_skirt_height(double D, double h1, double N1_DO, double N1_Th, double N1_DN, double DR,
                          const QString& label);

// The skirt's features a text or circle of the opening keeps kSkirtClearance from: the outline
// lines, arcs and ellipses at and below the bottom tangent line (the head, N1's pipe and
// nozzle, the anchor bolts, the walls and the base), full size.
class SkirtKeepOut {
public:
    // From a drawing whose first four entities are the shell (its bottom tangent line last);
    // empty when it has none.
    static SkirtKeepOut of_column(const cad::Sketch& ms);

    // Whether the point lies below the bottom tangent line: a circle there is the opening.
    bool in_skirt(double y) const { return active_ && y < tangent_y_ - 1e-9; }
    // Whether the full-size box lies inside the skirt's walls, or left of the skirt, under the
    // tangent line and over the base, kSkirtClearance clear of every feature. True where there
    // is no skirt.
    bool holds(const Box& b) const;
    // The same for a circle.
    bool holds_circle(double x, double y, double r) const;

private:
    SkirtKeepOut(const cad::Sketch& ms, double R, double tangent_y);
    struct Segment {
        double ax, ay, bx, by;
        Box box;
    };
    // Whether the point stands under the bottom head's outline, not inside the head.
    bool below_head(double x, double y) const;
    std::vector<Segment> segments_;
    std::vector<Segment> head_;
    double R_ = 0, tangent_y_ = 0, base_y_ = 0;
    bool active_ = false;
};

} // namespace condition_diagram
