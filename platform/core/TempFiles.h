// Internal to the platform layer: the temporary files of atomic writes. A write of a file
// goes through "<file>.tmp<pid>-<n>" beside it: the writer's process id tells a later start
// whether the file is stale (its writer has ended) or still in use, and the counter keeps
// concurrent writes of one process apart. A backend without a replacing rename puts the old
// file aside as "<file>.old<pid>-<n>" while the new one moves in; a start after a cut between
// the two renames puts a stale one back when the file is missing, else removes it. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::detail {

// What to append to a file's path for this process's next temporary file beside it.
std::string NextTempSuffix();
// What to append to a file's path for the old file that a replace puts aside.
std::string NextAsideSuffix();

// The writer's process id in a temporary file's name, from `rest`, what follows
// "<file>.tmp": up to ten digits and a '-'. 0 when it names no 32-bit id.
uint32_t TempFileWriter(std::string_view rest);

}  // namespace plat::detail
