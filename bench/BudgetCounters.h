// Counters of the head unit's budget bench, kept by the bench's own definitions of the C
// library's memcpy, memmove, memcmp and bcmp and of the global operator new and delete: every
// call the program's code (linked into the bench) makes goes through them, is counted and is
// handed on to the library. Copies and compares count their bytes; the heap counts the usable
// size of each block of operator new that is alive, and its peak.
//
// Any thread; the counters are atomic. Counting is always on: read before and after what is
// measured, with nothing else of the bench copying in between.
#pragma once

#include <cstdint>

namespace budget {

struct CopyCount {
    uint64_t copied = 0;    // memcpy and memmove
    uint64_t compared = 0;  // memcmp and bcmp
    uint64_t Total() const { return copied + compared; }
};

CopyCount CopiedBytes();
// The bytes operator new holds now, and the most it held since the last ResetHeapPeak.
int64_t HeapBytes();
int64_t HeapPeakBytes();
void ResetHeapPeak();

}  // namespace budget
