#include <gtest/gtest.h>

#include "core/CRLFstuff.h"
#include "messages/streamedText.h"

namespace quillet {
namespace {

// Whatever the pieces, the text is that of the whole value read at once.
TEST(streamedText, readsAsTheWholeValueWouldInAnyPieces) {
  const QByteArray texts[] = {
      "s",
      "sHello",
      "sline\\none\\n\\\\two\\x\\",  // escapes, a lone backslash, one at the end
      "s\\\\\\\\\\\\\\",             // a run of backslashes of odd length
      "s\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xE4\xB8\xAD",  // 2, 3 and 4 bytes
      "sa\xEF\xBB\xBF"
      "b\xEF\xBB\xBF\xEF\xBB\xBF",          // byte order marks inside the text
      "S" + QByteArray(70000, '\\') + "n",  // long, and no place to cut for a while
      "s" + QByteArray("\xE2\x82\xAC").repeated(30000),
  };
  for (const QByteArray& value : texts) {
    const QString whole = CRLFstuff::CRLFdecoder(QString::fromUtf8(value).mid(1));
    for (qsizetype piece : {1, 2, 3, 5, 4096, 1 << 20}) {
      streamedText text(value.size());
      for (qsizetype at = 0; at < value.size(); at += piece)
        text.append(QByteArrayView(value).sliced(at, std::min(piece, value.size() - at)));
      EXPECT_EQ(text.bytes(), value);
      const std::optional<QString> read = text.finish();
      ASSERT_TRUE(read.has_value());
      EXPECT_EQ(*read, whole) << value.left(40).toStdString() << " in pieces of " << piece;
    }
  }
}

TEST(streamedText, leavesValuesOfOtherTypesToTheOrdinaryReading) {
  for (const QByteArray& value : {QByteArray(), QByteArray("i42"), QByteArray("oXJme.x")}) {
    streamedText text(100);
    text.append(value);
    EXPECT_FALSE(text.finish().has_value()) << value.toStdString();
    EXPECT_EQ(text.bytes(), value);
  }
}

}  // namespace
}  // namespace quillet
