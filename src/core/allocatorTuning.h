#pragma once
// How the C library's allocator treats freed memory. By default glibc hands large blocks to the
// system as soon as they are freed and trims the heap whenever a few megabytes at its top are
// free; a transfer that allocates and frees its 128 KB blocks thousands of times a second then
// keeps taking fresh pages, each with a page fault (on a virtual machine with shadow page tables
// the faults alone halved the speed of a bundle). Called once at start, before any thread.
namespace quillet::allocatorTuning {

// Serves blocks of up to 32 MiB from the heap and keeps up to 64 MiB of freed memory for reuse.
// The peak size of the process is unchanged; what it holds after a peak may stay longer.
void keepFreedMemoryForReuse();

}  // namespace quillet::allocatorTuning
