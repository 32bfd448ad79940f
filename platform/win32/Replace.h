// Internal to the Win32 backend: a file put in the place of another with the calls the
// target's system has. CE has no MoveFileEx: MoveFileW fails when the target exists, and
// DeleteAndRenameFile replaces in one step on the object store only.
#pragma once

#include <string>

namespace plat::win32 {

// Moves `source` onto `target`, which may exist. Where the one-step replace is refused, the
// old file goes aside ("<target>.old<pid>-<n>") before `source` moves in and is deleted after,
// so a cut at any point leaves the old or the new file whole, and what a cut leaves is put
// right at the next start (RemoveStaleTempFiles). False, with both files as they were, when
// a step fails.
bool PutInPlace(const std::wstring& source, const std::wstring& target);

}  // namespace plat::win32
