// Internal to the platform layer: the few calls on the OS's files and processes that the
// portable code shares between the backends. Paths are UTF-8, with '/' or the OS's separator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::detail {

// Creates the folder `path` if it is missing; true if it stands afterwards.
bool OsMakeFolder(const std::string& path);
// Renames `from` to `to` in one step, replacing a file `to`; false (and `from` left) on failure.
bool OsRenameReplacing(const std::string& from, const std::string& to);
// The names of the entries of folder `path` (without "." and ".."); none if it cannot be read.
std::vector<std::string> OsListFolder(const std::string& path);
// This process's id.
uint32_t OsProcessId();
// Whether process `pid` still runs; one that exists but may not be looked at counts as running.
bool OsProcessRuns(uint32_t pid);

}  // namespace plat::detail
