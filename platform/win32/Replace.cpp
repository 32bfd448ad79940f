// Replacing a file with CE's calls: MoveFileW, DeleteAndRenameFile, DeleteFileW.
#include "win32/Replace.h"

#include "core/TempFiles.h"
#include "win32/CeCalls.h"
#include "win32/Wide.h"

namespace plat::win32 {

bool PutInPlace(const std::wstring& source, const std::wstring& target) {
    if (::MoveFileW(source.c_str(), target.c_str())) return true;  // there was none
    const ::DWORD error = ::GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return false;
    // A folder in the way stays where it is: moving it aside would replace it with a file.
    const ::DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (::DeleteAndRenameFile(target.c_str(), source.c_str())) return true;
    const std::wstring aside = target + WideFromUtf8(detail::NextAsideSuffix());
    if (!::MoveFileW(target.c_str(), aside.c_str())) return false;
    if (!::MoveFileW(source.c_str(), target.c_str())) {
        ::MoveFileW(aside.c_str(), target.c_str());
        return false;
    }
    ::DeleteFileW(aside.c_str());
    return true;
}

}  // namespace plat::win32
