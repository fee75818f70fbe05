#pragma once
// How the C library's allocator treats freed memory and large blocks. By default glibc hands
// large blocks to the system as soon as they are freed and trims the heap whenever a few megabytes
// at its top are free; a transfer that allocates and frees its 128 KB blocks thousands of times a
// second then keeps taking fresh pages, each with a page fault (on a virtual machine with shadow
// page tables the faults alone halved the speed of a bundle).
//
// Once a large block has been freed, glibc also serves blocks of up to 32 MiB from its heap, and a
// block there grows by a copy into fresh pages. A text document keeps its whole text in one
// buffer that doubles as it grows: with a message of megabytes in the transcript, one such copy
// held the event loop for about 100 ms. A block in a mapping of its own grows by a move of its
// pages instead, without copying them; a block moves into one when it grows past kMappedFrom, while
// the copy is still small. Blocks below stay in the heap: a transfer's buffers of a megabyte would
// otherwise take fresh pages with every read (a plain bundle went five times slower).
//
// Fixing the mapping threshold also stops glibc from moving the trim threshold with it, which then
// stays at 128 KB, so that the heap's top would be given back and faulted in again with every
// large read: both are set together. Called once at start, before any thread.
#include <cstddef>

namespace quillet::allocatorTuning {

// Blocks from this size on get a mapping of their own.
constexpr std::size_t kMappedFrom = std::size_t{4} << 20;
// Freed memory the heap keeps for reuse.
constexpr std::size_t kKeptFree = std::size_t{64} << 20;

// Serves blocks below kMappedFrom from the heap and keeps up to kKeptFree of freed memory for
// reuse; larger blocks get mappings of their own and grow in place. The peak size of the process
// is unchanged; what it holds after a peak may stay longer.
void keepFreedMemoryForReuse();

}  // namespace quillet::allocatorTuning
