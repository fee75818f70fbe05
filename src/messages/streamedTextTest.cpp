#include <gtest/gtest.h>

#include <QFile>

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
      // past the size from which room for the longest is reserved: what came before is kept, in
      // order
      "s" + QByteArray("ab\\ncd\xC3\xA9 \xE2\x82\xAC").repeated(200000),
  };
  for (const QByteArray& value : texts) {
    const QString whole = CRLFstuff::CRLFdecoder(QString::fromUtf8(value).mid(1));
    for (qsizetype piece : {1, 2, 3, 5, 4096, 1 << 20}) {
      if (piece < 4096 && value.size() > (1 << 20)) continue;  // a long text in short pieces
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

// Whether the memory at `at` is advised to be backed by large pages ("hg" in its mapping's
// flags).
bool advisedLargePages(const void* at) {
  QFile smaps(QStringLiteral("/proc/self/smaps"));
  if (!smaps.open(QIODevice::ReadOnly)) return false;
  const auto address = reinterpret_cast<quintptr>(at);
  bool inside = false;
  for (const QByteArray& line : smaps.readAll().split('\n')) {
    const qsizetype dash = line.indexOf('-');
    const qsizetype blank = line.indexOf(' ');
    if (dash > 0 && blank > dash && line[blank - 1] != ':') {
      inside = line.left(dash).toULongLong(nullptr, 16) <= address &&
               address < line.mid(dash + 1, blank - dash - 1).toULongLong(nullptr, 16);
    } else if (inside && line.startsWith("VmFlags:")) {
      return line.split(' ').contains("hg");
    }
  }
  return false;
}

// A text of megabytes is written into fresh room, where a fault per 4 KiB page costs more than
// all else its reading does: the room is asked to be backed by large pages, where the system
// offers them on request.
TEST(streamedText, aLongTextIsWrittenIntoRoomAdvisedLargePages) {
  const QByteArray value = "s" + QByteArray(8 << 20, 'a');
  streamedText text(16 << 20);
  for (qsizetype at = 0; at < value.size(); at += 256 * 1024)
    text.append(
        QByteArrayView(value).sliced(at, std::min<qsizetype>(256 * 1024, value.size() - at)));
  EXPECT_TRUE(advisedLargePages(text.bytes().constData() + text.bytes().size() / 2));
  const std::optional<QString> read = text.finish();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->size(), 8 << 20);
  EXPECT_TRUE(advisedLargePages(read->constData() + read->size() / 2));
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
