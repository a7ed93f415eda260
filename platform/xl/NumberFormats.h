// The number formats every spreadsheet file knows by number (ids below 164), shared by
// the reader and the writers: a format code found here is written by its id, any other
// gets an id of its own from 164 on.
#pragma once

#include <string>

namespace xl {

// The id of a built-in format code, or -1.
int BuiltinFormatId(const std::string& code);
// The code of a built-in id, or nullptr for an id without a fixed code.
const char* BuiltinFormatCode(int id);

}  // namespace xl
