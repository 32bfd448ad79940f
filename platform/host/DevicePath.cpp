// Where target paths live on the host: the device root and the executable's module path.
#include <cstdlib>
#include <mutex>

#include "core/TargetPath.h"
#include "platform/Files.h"

namespace plat {

namespace {

struct PathState {
    std::mutex lock;
    std::string root;
    WString moduleFileName = u"\\Trip\\TRIP.exe";

    PathState() {
        const char* env = std::getenv("TRIP_DEVICE_ROOT");
        root = env && *env ? env : "device";
    }
};

PathState& State() {
    static PathState state;
    return state;
}

// Trailing slashes go, so that joining never doubles them; "" and "/" keep their meaning.
std::string NormalRoot(const std::string& folder) {
    if (folder.empty()) return ".";
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

}  // namespace

void SetDeviceRoot(const std::string& hostFolder) {
    auto& st = State();
    std::lock_guard lock(st.lock);
    st.root = NormalRoot(hostFolder);
}

const std::string& DeviceRoot() {
    return State().root;
}

void SetModuleFileName(WStringView targetPath) {
    auto& st = State();
    std::lock_guard lock(st.lock);
    st.moduleFileName = WString(targetPath);
}

WString GetModuleFileName() {
    auto& st = State();
    std::lock_guard lock(st.lock);
    return st.moduleFileName;
}

WString GetModuleFolder() {
    const WString path = GetModuleFileName();
    const size_t slash = path.rfind(u'\\');
    return slash == WString::npos ? WString() : path.substr(0, slash);
}

std::optional<std::string> ToHostPath(WStringView targetPath) {
    auto relative = detail::TargetPathToRelative(targetPath);
    if (!relative) return std::nullopt;
    auto& st = State();
    std::lock_guard lock(st.lock);
    if (relative->empty()) return st.root;
    return st.root == "/" ? "/" + *relative : st.root + "/" + *relative;
}

}  // namespace plat
