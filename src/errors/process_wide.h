// What one module does for every module of its build in the process.  The modules built
// together export the same entry points under names that carry the build's tag (VANTREL_BUILD_TAG,
// a digest that the build makes of errors/' sources, the compiler and the options that change
// their layout), and each calls the entry point of the first of them loaded: all agree on it,
// and modules of another build, whose names differ, never call into each other.
#pragma once

// The exported name of the entry point `name`, as a string literal.
#define VANTREL_PROCESS_WIDE_NAME(name) "vantrel_" name "_" VANTREL_BUILD_TAG

namespace vantrel::errors {

// The address of the symbol `name` in the first loaded object that exports it, or null.
void *first_loaded_export(const char *name) noexcept;

}  // namespace vantrel::errors
