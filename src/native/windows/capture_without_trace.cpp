// The capture on Windows, for now: none.  Native errors translate with their message and no
// frame lines until the stack walk and the debug-help lookup sit behind this header.
#include "native/capture.h"

namespace vantrel::native {

void take_trace(const std::exception_ptr &, std::string &) {}

}  // namespace vantrel::native
