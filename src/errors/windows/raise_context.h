// What the capture on Windows knows of where an exception was raised: the register context
// that the system's dispatcher hands every frame's handler, inside RaiseException.
#pragma once

#include <windows.h>

#include "errors/platform.h"

namespace vantrel::errors {

struct RaiseContext {
    const CONTEXT *registers;
};

}  // namespace vantrel::errors
