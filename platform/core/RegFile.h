// Internal to the platform layer: the text form of the registry, the registry editor's
// export format, so a person can read and edit the file:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\Drivers\USB\ClientDrivers\FTDI_DEVICE]
//   "Prefix"="COM"
//   "InitialIndex"=dword:00000000
//   "ConfigData"=hex:01,00,3f,3f,10,27,88,13
//   @="default value"
//
// Long hex data is wrapped as the registry editor does it: a backslash ends the line and the
// data goes on, indented, on the next one.
// Strings escape only backslash and quote (\\ and \"); text that a quoted string cannot hold
// (line breaks, NUL inside, a half surrogate pair) and types other than text, number and
// binary are written as hex(N): with the type number N. The file is UTF-8, so Korean text
// stays readable.
//
// Reading is lenient towards hand edits: a UTF-8 or UTF-16LE byte-order mark, CR LF line
// ends, blank lines, comment lines starting with ';', blanks around '=', a backslash before
// any other character kept as it is, "HKLM"-style root names, the version line missing or
// "REGEDIT4". "[-HKEY_...\Key]" deletes the key with everything below it, "Name"=- deletes a
// value. A line that cannot be read is skipped and counted; the rest of the file still loads.
//
// OS-free; no locking.
#pragma once

#include <string>
#include <string_view>

#include "RegTree.h"

namespace plat::detail {

// Adds the keys and values of `text` to `tree`; returns the number of lines skipped.
size_t ParseRegFile(std::string_view text, RegTree& tree);
// The whole tree as file text, keys in their order, each followed by its subkeys.
std::string FormatRegFile(const RegTree& tree);

}  // namespace plat::detail
