#pragma once

// The embedded CAD engine behind the automation interface (cad/cad.h). Workers use only
// the interface; the template generator and tests reach the drawing database through this.

#include "cad/cad.h"
#include "cad/engine/model.h"

namespace cad::engine {

// The application attach_or_start would attach to, or null.
std::shared_ptr<cad::Application> running_application();

// The drawing database of a document this engine opened. Throws cad::Error otherwise.
Drawing& drawing_of(const DocumentPtr& doc);

} // namespace cad::engine
