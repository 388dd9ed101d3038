// Narrow text: native code holds UTF-8 bytes, except path text, which it holds as the bytes
// that name the file.  Into native code a str comes as its UTF-8 form and bytes or bytearray
// byte for byte (pybind11's std::string caster); back to Python, and path text both ways, it
// goes through here.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

namespace vantrel {

// The contents of a bytes or bytearray object, borrowed: valid while the object lives and, for
// a bytearray, until Python code next runs.
std::string_view bytes_view(pybind11::handle bytes_or_bytearray);

// A Python str from UTF-8 bytes, decoded strictly: bytes that are not UTF-8 raise the
// interpreter's own UnicodeDecodeError (carried by error_already_set).
pybind11::str decode_utf8(std::string_view text);

// After an encoding failed: clears the error if it says that the text has no form in that
// encoding (UnicodeEncodeError); any other error (MemoryError, say) is thrown as
// error_already_set.
void clear_unencodable();

// Path text as os.fsencode and os.fsdecode give it: the file-system encoding with its error
// handler ("surrogateescape", PEP 383), so that every name the OS gives goes both ways.  A str
// that has no byte form raises UnicodeEncodeError, as os.fsencode does.
std::string fs_encode(pybind11::handle str);
pybind11::str fs_decode(std::string_view bytes);

}  // namespace vantrel
