#pragma once

#include "cad/sketch.h"
#include "condition_diagram/drawing/sheet_frames.h"

#include <vector>

namespace condition_diagram {

// The dimension texts' part of keep_texts_apart, clear of the boxes already placed (paper
// mm). Every text stays nearer its own dimension line than any other's, its box too where it
// has room. A text of a dimension
// chain (dimension lines in one line beside the shell) stays level with its own span, always:
// along its line while over it, else in a lane beside the chain, on its own side, on the far
// side, then further out; one that runs past its span's extension lines only beyond their
// ends, right of the chain. A manhole's diameter text, marked with the diameter sign, stays
// within kDiameterReach of its circle with its middle in the circle's own space (between the
// tray, tangent or skirt-base lines above and below it) and kDiameterTextGap clear of every
// other text, at the nearest clear place around it; a manhole with no room for it goes without
// (another of its size shows it, or the nozzle table's manhole row gives it). The davit's
// texts stand beside their own lines wherever there is room over them, else as any other text.
// Any other text moves along its line off the foot, to the far side of the line, beyond an end
// of the line, further out on the far side, else to the nearest clear place around it, nearer
// its own line than any other's run-on lines too. A text with no clear place of its own stays
// where the style puts it, on its own line.
void place_dimension_texts(cad::Sketch& ms, int SCfactor, std::vector<Box> placed);

// The places of the diameter text of each manhole between two trays that keep clear of the
// drawing, the dimensions and the nozzles' tags, paper boxes, in the order place_dimension_texts
// tries them: the first of them clear of the labels (by kDiameterTextGap) is where the text
// stands. A tray number there would read as that manhole's size where the manhole goes without
// its own (a column of "∅150" and then "10" "11"), so the labels keep the tray numbers out of
// it. The drawing is left as it is.
std::vector<std::vector<Box>> diameter_text_rooms(cad::Sketch& ms, int SCfactor);

// How far a manhole's diameter text may stand from its circle, paper mm.
inline constexpr double kDiameterReach = 8.0;
// How close another text may come to a diameter text, paper mm: a third of the text height.
// Nearer, the two read as one word ("500" by the tray number "3" reads "5003").
inline constexpr double kDiameterTextGap = kDimTextHeight / 3;

// The lanes on the chain's right a chain text longer than its span may stand in: lane n's
// middle kDimTextGap + kDimTextHeight / 2 + n (kDimTextHeight + kDimTextGap) out from the
// chain, lane 0 being the far side of the line. Lane 0 is crossed by the extension lines'
// overshoot wherever a text runs past the ends of its span, so such texts take lanes 1 and on.
inline constexpr int kChainRightLanes = 6;
// The outer edge of the first n lanes right of the chain, paper mm.
inline constexpr double chain_lanes_edge(int n) {
    return kDimTextGap + kDimTextHeight + n * (kDimTextHeight + kDimTextGap);
}
// How far out from the chain a dimension line stands at least so that n lanes on the
// chain's right stay nearer the chain, with room for that line's extension lines beyond the
// lanes, paper mm.
inline constexpr double chain_lanes_room(int n) {
    const double nearer =
        2 * (kDimTextGap + kDimTextHeight / 2 + n * (kDimTextHeight + kDimTextGap)) + kDimTextGap;
    const double extension = chain_lanes_edge(n) + kDimExtOffset + 3.0;
    return nearer > extension ? nearer : extension;
}

} // namespace condition_diagram
