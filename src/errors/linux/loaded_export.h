// A symbol that one loaded object exports, asked through the object's own handle.
#pragma once

namespace vantrel::errors {

// The address of `name` as the loaded object `file` (empty: the main program) resolves it, or
// null.  The object is never loaded by asking.  Not from inside dl_iterate_phdr, whose lock
// dlopen takes.
void *loaded_export(const char *file, const char *name) noexcept;

}  // namespace vantrel::errors
