// The interposed functions of BudgetCounters.h. The library's own memcpy and memmove are
// reached through its checked entry points (__memcpy_chk, __memmove_chk: libc calls its
// implementation from them directly, not through these), memcmp through dlsym once it is
// resolved, with a plain loop before that (dlsym may compare names itself).
#include "BudgetCounters.h"

#include <dlfcn.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

extern "C" void* __memcpy_chk(void* dst, const void* src, size_t n, size_t dstlen);
extern "C" void* __memmove_chk(void* dst, const void* src, size_t n, size_t dstlen);

namespace {

std::atomic<uint64_t> g_copied{0}, g_compared{0};
std::atomic<int64_t> g_heap{0}, g_heapPeak{0};

using CompareFn = int (*)(const void*, const void*, size_t);
std::atomic<CompareFn> g_memcmp{nullptr};
thread_local bool t_bResolving = false;

int CompareBytes(const void* a, const void* b, size_t n) {
    const volatile unsigned char* x = static_cast<const unsigned char*>(a);
    const volatile unsigned char* y = static_cast<const unsigned char*>(b);
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

int Compare(const void* a, const void* b, size_t n) {
    g_compared.fetch_add(n, std::memory_order_relaxed);
    CompareFn real = g_memcmp.load(std::memory_order_acquire);
    if (!real && !t_bResolving) {
        t_bResolving = true;
        real = reinterpret_cast<CompareFn>(dlsym(RTLD_NEXT, "memcmp"));
        t_bResolving = false;
        g_memcmp.store(real, std::memory_order_release);
    }
    return real ? real(a, b, n) : CompareBytes(a, b, n);
}

void* Allocate(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    const int64_t now =
        g_heap.fetch_add(int64_t(malloc_usable_size(p)), std::memory_order_relaxed) +
        int64_t(malloc_usable_size(p));
    int64_t peak = g_heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void Release(void* p) {
    if (!p) return;
    g_heap.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

extern "C" {
void* memcpy(void* dst, const void* src, size_t n) {
    g_copied.fetch_add(n, std::memory_order_relaxed);
    return __memcpy_chk(dst, src, n, n);
}
void* memmove(void* dst, const void* src, size_t n) {
    g_copied.fetch_add(n, std::memory_order_relaxed);
    return __memmove_chk(dst, src, n, n);
}
int memcmp(const void* a, const void* b, size_t n) {
    return Compare(a, b, n);
}
int bcmp(const void* a, const void* b, size_t n) {
    return Compare(a, b, n);
}
}

void* operator new(size_t n) {
    return Allocate(n);
}
void* operator new[](size_t n) {
    return Allocate(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, size_t) noexcept {
    Release(p);
}

namespace budget {

CopyCount CopiedBytes() {
    return {g_copied.load(), g_compared.load()};
}
int64_t HeapBytes() {
    return g_heap.load();
}
int64_t HeapPeakBytes() {
    return g_heapPeak.load();
}
void ResetHeapPeak() {
    g_heapPeak.store(g_heap.load());
}

}  // namespace budget
