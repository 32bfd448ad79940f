#include "platform/Resources.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "core/LinkedResources.h"
#include "core/WindowSystem.h"
#include "platform/Imaging.h"

namespace plat {

namespace {

struct ResourceTable {
    std::mutex mutex;
    std::map<std::pair<WString, int>, std::string_view> bytes;
    std::map<int, std::unique_ptr<Icon>> icons;
};

ResourceTable& Table() {
    static ResourceTable table;
    return table;
}

constexpr char16_t kIconType[] = u"ICON";

}  // namespace

void RegisterResource(WStringView type, int id, std::string_view bytes) {
    ResourceTable& t = Table();
    std::lock_guard lock(t.mutex);
    t.bytes[{WString(type), id}] = bytes;
}

std::string_view FindResource(WStringView type, int id) {
    {
        ResourceTable& t = Table();
        std::lock_guard lock(t.mutex);
        auto it = t.bytes.find({WString(type), id});
        if (it != t.bytes.end()) return it->second;
    }
    return detail::FindLinkedResource(type, id);
}

HICON LoadIcon(int id) {
    const std::string_view bytes = FindResource(kIconType, id);
    if (bytes.empty()) return nullptr;
    ResourceTable& t = Table();
    std::lock_guard lock(t.mutex);
    if (auto it = t.icons.find(id); it != t.icons.end()) return it->second.get();
    DecodedImage image;
    if (!DecodeImage(bytes.data(), bytes.size(), image)) return nullptr;
    auto icon = std::make_unique<Icon>(Icon{image.width, image.height, std::move(image.pixels)});
    return t.icons.emplace(id, std::move(icon)).first->second.get();
}

HICON SetWindowIcon(Hwnd hwnd, bool big, HICON icon) {
    return detail::WindowSystem::Get().WithWindow(hwnd, [&](detail::WindowRec& r) -> HICON {
        HICON& slot = big ? r.iconBig : r.iconSmall;
        return std::exchange(slot, icon);
    });
}

HICON GetWindowIcon(Hwnd hwnd, bool big) {
    return detail::WindowSystem::Get().WithWindow(
        hwnd, [&](detail::WindowRec& r) -> HICON { return big ? r.iconBig : r.iconSmall; });
}

}  // namespace plat
