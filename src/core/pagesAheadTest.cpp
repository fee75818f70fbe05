#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "core/pagesAhead.h"

namespace quillet {
namespace {

constexpr qsizetype MiB = qsizetype{1} << 20;

// A fresh mapping of its own, of small pages, none of them present yet.
class freshRoom {
 public:
  explicit freshRoom(qsizetype bytes) : size(bytes) {
    void* made =
        ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    data = made == MAP_FAILED ? nullptr : static_cast<char*>(made);
#ifdef MADV_NOHUGEPAGE
    if (data) ::madvise(data, size_t(size), MADV_NOHUGEPAGE);
#endif
  }
  ~freshRoom() {
    if (data) ::munmap(data, size_t(size));
  }
  // How many of the pages in [from, to) are present.
  qsizetype present(qsizetype from, qsizetype to) const {
    const qsizetype page = ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> pages(size_t((to - from) / page));
    if (::mincore(data + from, size_t(to - from), pages.data()) != 0) return -1;
    qsizetype count = 0;
    for (unsigned char p : pages) count += p & 1;
    return count;
  }
  qsizetype pages(qsizetype from, qsizetype to) const {
    return (to - from) / ::sysconf(_SC_PAGESIZE);
  }
  char* data = nullptr;
  qsizetype size;
};

bool kernelMakesPagesPresent() {
#ifdef MADV_POPULATE_WRITE
  freshRoom probe(MiB);
  return probe.data && ::madvise(probe.data, 4096, MADV_POPULATE_WRITE) == 0;
#else
  return false;
#endif
}

// The stretch ahead of the writer is made present, never more than what is written (at least
// kLeast, at most kAhead), and what the written pages hold stays as it was.
TEST(pagesAheadTest, makesTheStretchAheadOfTheWriterPresentAndNoMore) {
  if (!kernelMakesPagesPresent()) GTEST_SKIP() << "the kernel cannot make pages present on request";
  freshRoom room(64 * MiB);
  ASSERT_TRUE(room.data);
  const qsizetype written = 2 * MiB + 100;  // the writer is inside a page
  std::memset(room.data, 'x', size_t(written));
  {
    pagesAhead ahead;
    ahead.follow(room.data, room.size);
    ahead.written(written);
    ahead.wait();
    // Two MiB ahead, from the page the writer is in.
    EXPECT_EQ(room.present(2 * MiB, 4 * MiB), room.pages(2 * MiB, 4 * MiB));
    EXPECT_EQ(room.present(5 * MiB, 64 * MiB), 0);
    // Much later: at most kAhead beyond, from where the writer is.
    ahead.written(20 * MiB);
    ahead.wait();
    EXPECT_EQ(room.present(20 * MiB, 24 * MiB), room.pages(20 * MiB, 24 * MiB));
    EXPECT_EQ(room.present(5 * MiB, 20 * MiB), 0);
    EXPECT_EQ(room.present(25 * MiB, 64 * MiB), 0);
    // A little further on, while half of the stretch is still ahead, nothing more is asked.
    ahead.written(21 * MiB);
    ahead.wait();
    EXPECT_EQ(room.present(25 * MiB, 64 * MiB), 0);
    EXPECT_EQ(ahead.ahead(), 3 * MiB);
    // The writing is over: what was made present beyond it goes back, the rest stays.
    ahead.release();
    EXPECT_EQ(ahead.ahead(), 0);
    EXPECT_EQ(room.present(22 * MiB, 64 * MiB), 0);
    EXPECT_EQ(room.present(20 * MiB, 21 * MiB), room.pages(20 * MiB, 21 * MiB));
  }
  for (qsizetype i = 0; i < written; ++i) ASSERT_EQ(room.data[i], 'x') << i;
  EXPECT_EQ(room.data[written], 0);
}

// Nothing followed, or a buffer written to its end, asks for nothing.
TEST(pagesAheadTest, asksNothingBeyondTheBuffer) {
  freshRoom room(8 * MiB);
  ASSERT_TRUE(room.data);
  pagesAhead ahead;
  ahead.written(MiB);
  ahead.follow(room.data, 4 * MiB);
  ahead.written(4 * MiB);
  ahead.wait();
  EXPECT_EQ(room.present(0, 8 * MiB), 0);
}

}  // namespace
}  // namespace quillet
