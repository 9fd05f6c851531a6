#pragma once
// For the programs that run all day (the program and its sound helper): memory that is freed goes
// back to the system.
//
// glibc's allocator raises its mmap threshold to the size of the largest block freed so far (up to
// 32 MiB) and then keeps up to twice that at the top of its heap. Large blocks made after such a free
// come from the heap, where a block made after one keeps the pages of its hole resident once it is
// freed. A day-long run then carries megabytes that depend on what was freed last. With both
// thresholds fixed, a block from 128 KiB up has a mapping of its own, unmapped when it is freed, and
// the heap's top is given back above 128 KiB. The price is a map, an unmap and fresh pages for each
// large block (a page of orders' JSON, a decoded picture): at the counter about two a second, and
// some 0.2 % more of one core.

#include <cstdlib> // defines __GLIBC__ with glibc

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#endif

namespace longRun {

inline constexpr int ownMappingFrom = 128 * 1024;

// Call first thing in main(). Returns whether the allocator took the setting.
inline bool giveFreedMemoryBack() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    return mallopt(M_MMAP_THRESHOLD, ownMappingFrom) == 1 && mallopt(M_TRIM_THRESHOLD, ownMappingFrom) == 1;
#else
    return false; // another allocator, with its own policy
#endif
}

// For a program whose threads mostly wait (the sound helper): all of them allocate from the one heap,
// instead of an arena each that keeps free pages of its own.
inline void shareOneHeap() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace longRun
