// A second process for the cross-process tests. It talks to the test through its standard
// streams: it prints one line per event and, where it waits, reads commands from stdin.
//
//   ipc_peer DIR register NAME...   prints the number of each name, one per line, and ends
//   ipc_peer DIR mutex NAME         prints "existed 0|1", holds the mark until stdin ends
//   ipc_peer DIR idle               prints "ready", waits for stdin to end (a live pid that
//                                   does not listen)
//   ipc_peer DIR serve TITLE...     listens; window i (handle pid:0x100+i) has title i; prints
//                                   "ready", then "post ..." and "send ..." lines for what
//                                   arrives. Commands on stdin: "find TITLE" prints
//                                   "found HWND"; "broadcast MSG W L" prints "broadcast";
//                                   "post HWND MSG W L" prints "posted 1|0". The listener
//                                   stops when stdin ends.
//
// A send of kSlowMessage sleeps before answering, so a caller's time-out can be seen.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Text.h"
#include "platform/core/Ipc.h"

namespace {

using namespace plat;

constexpr UINT kSlowMessage = 0x7F00;
constexpr uint32_t kFirstWindow = 0x100;

std::mutex g_outputLock;

void Say(const std::string& line) {
    std::lock_guard lock(g_outputLock);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

Hwnd LocalWindow(size_t index) {
    return Hwnd{(uint64_t(detail::IpcLocalPid()) << 32) | (kFirstWindow + index)};
}

// The copy-data bytes as "<size>:<FNV-1a hash>", short enough for any payload.
std::string Digest(const std::vector<uint8_t>& bytes) {
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", h);
    return std::to_string(bytes.size()) + ":" + hex;
}

detail::IpcHandlers ServeHandlers(const std::vector<WString>& titles) {
    detail::IpcHandlers h;
    h.find = [titles](WStringView title) {
        for (size_t i = 0; i < titles.size(); ++i)
            if (titles[i] == title) return LocalWindow(i);
        return Hwnd{};
    };
    h.post = [](Hwnd hwnd, UINT msg, WPARAM w, LPARAM l) {
        Say("post " + std::to_string(hwnd.value) + " " + std::to_string(msg) + " " +
            std::to_string(w) + " " + std::to_string(l));
    };
    h.send = [](Hwnd hwnd, UINT msg, WPARAM w, LPARAM l, Hwnd from, uintptr_t dwData,
                const std::vector<uint8_t>* data) -> LRESULT {
        if (msg == kSlowMessage) std::this_thread::sleep_for(std::chrono::seconds(2));
        Say("send " + std::to_string(hwnd.value) + " " + std::to_string(msg) + " " +
            std::to_string(w) + " " + std::to_string(l) + " " + std::to_string(from.value) + " " +
            std::to_string(dwData) + " " + (data ? Digest(*data) : "none"));
        // A result the caller can check: the copy-data size plus the identifier.
        return LRESULT(dwData) + (data ? LRESULT(data->size()) * 1000 : -1);
    };
    return h;
}

int Serve(const std::string& dir, int argc, char** argv) {
    std::vector<WString> titles;
    for (int i = 0; i < argc; ++i) titles.push_back(FromUtf8(argv[i]));
    if (!detail::IpcStart(dir, ServeHandlers(titles))) return 2;
    Say("ready");
    std::string line;
    while (std::getline(std::cin, line)) {
        unsigned long long hwnd = 0;
        unsigned msg = 0;
        unsigned long long w = 0;
        long long l = 0;
        if (line.rfind("find ", 0) == 0) {
            Say("found " + std::to_string(detail::IpcFindWindow(FromUtf8(line.substr(5))).value));
        } else if (std::sscanf(line.c_str(), "broadcast %u %llu %lld", &msg, &w, &l) == 3) {
            detail::IpcBroadcast(msg, WPARAM(w), LPARAM(l));
            Say("broadcast");
        } else if (std::sscanf(line.c_str(), "post %llu %u %llu %lld", &hwnd, &msg, &w, &l) == 4) {
            const bool ok = detail::IpcPost(Hwnd{hwnd}, msg, WPARAM(w), LPARAM(l));
            Say(ok ? "posted 1" : "posted 0");
        }
    }
    detail::IpcStop();
    return 0;
}

void WaitForStdinEnd() {
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string dir = argv[1];
    const std::string command = argv[2];
    if (command == "register") {
        for (int i = 3; i < argc; ++i)
            Say(std::to_string(detail::IpcRegisterName(dir, FromUtf8(argv[i]))));
        return 0;
    }
    if (command == "mutex" && argc == 4) {
        bool existed = false;
        auto token = detail::IpcOpenNamedMutex(dir, FromUtf8(argv[3]), &existed);
        if (!token) return 3;
        Say(existed ? "existed 1" : "existed 0");
        WaitForStdinEnd();
        return 0;
    }
    if (command == "idle") {
        Say("ready");
        WaitForStdinEnd();
        return 0;
    }
    if (command == "serve") return Serve(dir, argc - 3, argv + 3);
    return 2;
}
