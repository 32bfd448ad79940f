// Internal to the platform layer: the few calls on the OS's files and processes that the
// portable code shares between the backends. Paths are UTF-8, with '/' or the OS's separator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::detail {

// Creates the folder `path` if it is missing; true if it stands afterwards.
bool OsMakeFolder(const std::string& path);
// Creates the folder `path` and the missing folders above it, readable by the user's other
// programs; false when one of them cannot be made (on POSIX a file named `path` is not noticed
// here: writing into it fails later).
bool OsMakeFolders(const std::string& path);
// Renames `from` to `to` in one step, replacing a file `to`; false (and `from` left) on failure.
bool OsRenameReplacing(const std::string& from, const std::string& to);
// The names of the entries of folder `path` (without "." and ".."); none if it cannot be read.
std::vector<std::string> OsListFolder(const std::string& path);
// Removes the file `path`; false if it was not there or cannot be removed.
bool OsRemoveFile(const std::string& path);
// `path` joined to the current folder when relative, in the OS's form; `path` itself when the
// current folder cannot be found.
std::string OsAbsolutePath(const std::string& path);
// Why this thread's last failed call of the OS or the C library failed, as a short text.
std::string OsLastErrorText();
// The separator the OS writes between folder names.
char OsSeparator();
// This process's id.
uint32_t OsProcessId();
// Whether process `pid` still runs; one that exists but may not be looked at counts as running.
bool OsProcessRuns(uint32_t pid);

}  // namespace plat::detail
