#include <gtest/gtest.h>
#include <malloc.h>

#include <QString>
#include <cstdlib>
#include <cstring>

#include "core/allocatorTuning.h"

namespace quillet {
namespace {

// A text grown piece by piece past the mapping threshold, as a document's buffer grows, ends up
// in a mapping of its own (where it grows without being copied), even after a large block freed
// before has led glibc to serve such sizes from its heap, as a received message's does.
TEST(allocatorTuningTest, ALongTextGrowsInAMappingOfItsOwn) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer's allocator stands in for the C library's";
#else
  {
    constexpr std::size_t kReceived = std::size_t{24} << 20;
    auto* received = static_cast<char*>(std::malloc(kReceived));
    ASSERT_NE(received, nullptr);
    std::memset(received, 'a', kReceived);
    std::free(received);
  }
  allocatorTuning::keepFreedMemoryForReuse();
  const std::size_t mappedBefore = mallinfo2().hblkhd;
  QString text;
  const QString piece(16 * 1024, u'x');
  while (text.size() < 3 * 1024 * 1024) text.append(piece);
  const std::size_t mapped = mallinfo2().hblkhd - mappedBefore;
  EXPECT_GE(mapped, std::size_t(text.size()) * sizeof(QChar)) << "the text's buffer is in the heap";
#endif
}

}  // namespace
}  // namespace quillet
