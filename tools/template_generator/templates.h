#pragma once

// The three drawing templates the drawing tabs open, built on the engine's own model.

#include "cad/engine/model.h"

namespace templates {

// "kevra/c - COPY.dxf": the process-condition diagram.
cad::engine::Drawing condition_diagram_template();
// "kevra/c-tb.dxf": the tray layout.
cad::engine::Drawing tray_template();
// "kevra/fig.dxf": the stage diagram, in mole-fraction units.
cad::engine::Drawing stage_diagram_template();

} // namespace templates
