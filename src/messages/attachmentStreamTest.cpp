#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <random>

#include "messages/attachmentStream.h"
#include "messages/attachmentsTestFiles.h"
#include "messages/readAheadInflater.h"

namespace quillet {
namespace {

using attachmentsTest::readFile;
using attachmentsTest::writeFile;

QByteArray pattern(int64_t n) {
  QByteArray bytes(static_cast<qsizetype>(n), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>((i * 7 + i / 13) & 0xff);
  return bytes;
}

TEST(attachmentStream, countsPositionsInBytesOfTheContentInBothForms) {
  QTemporaryDir dir;
  for (const bool compressed : {false, true}) {
    const QString file = dir.filePath(compressed ? "z" : "p");
    attachmentStream out(file, compressed, true);
    ASSERT_TRUE(out.isOpen());
    EXPECT_EQ(out.getPosition(), 0);
    out.write(pattern(10));
    EXPECT_EQ(out.getPosition(), 10);
    out.write(QByteArray());
    EXPECT_EQ(out.getPosition(), 10);
    out.write(pattern(100000));
    EXPECT_EQ(out.getPosition(), 100010);
    EXPECT_TRUE(out.close());
    if (compressed) {
      EXPECT_LT(QFileInfo(file).size(), 100010);
    }

    attachmentStream in(file, compressed, false);
    ASSERT_TRUE(in.setPosition(10));
    EXPECT_EQ(in.read(100000), pattern(100000));
    EXPECT_EQ(in.getPosition(), 100010);
    EXPECT_EQ(in.read(5).size(), 0);  // the end
    ASSERT_TRUE(in.setPosition(3));   // going back starts over
    EXPECT_EQ(in.read(7), pattern(10).mid(3));
    EXPECT_FALSE(in.failed());
  }
}

TEST(attachmentStream, writesOnlyNewFilesAndReadsNoLinks) {
  QTemporaryDir dir;
  const QString file = dir.filePath("b");
  writeFile(file, "old");
  attachmentStream over(file, false, true);
  EXPECT_FALSE(over.isOpen());
  EXPECT_TRUE(over.failed());
  EXPECT_FALSE(over.write("x", 1));
  EXPECT_EQ(readFile(file), "old");

  ASSERT_EQ(::symlink("b", QFile::encodeName(dir.filePath("link")).constData()), 0);
  attachmentStream viaLink(dir.filePath("link"), false, false);
  EXPECT_FALSE(viaLink.isOpen());
  EXPECT_EQ(viaLink.read(3).size(), 0);
}

TEST(attachmentStream, refusesToGrowPastTheFormatsLimit) {
  QTemporaryDir dir;
  attachmentStream out(dir.filePath("b"), false, true);
  ASSERT_TRUE(out.write("abc", 3));
  // The length alone is refused; the bytes are never looked at.
  EXPECT_FALSE(out.write("x", attachmentStream::maxLength - 2));
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.getPosition(), 3);
}

QByteArray deflated(const QByteArray& plain, int level = 1) {
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(plain.constData()), static_cast<uLong>(plain.size()),
            level);
  out.resize(static_cast<qsizetype>(size));
  return out;
}

TEST(attachmentStream, inflatesNoMoreThanAskedAndNoticesDamage) {
  QTemporaryDir dir;
  // 16 MiB of zeros in about 16 KiB: a reader asked for 100 bytes delivers exactly 100.
  const QString bomb = dir.filePath("bomb");
  writeFile(bomb, deflated(QByteArray(16 << 20, '\0')));
  attachmentStream in(bomb, true, false);
  EXPECT_EQ(in.read(100), QByteArray(100, '\0'));
  EXPECT_EQ(in.getPosition(), 100);

  const QByteArray whole = deflated(pattern(200000));
  const QString cut = dir.filePath("cut");
  writeFile(cut, whole.left(whole.size() / 2));
  attachmentStream shortened(cut, true, false);
  EXPECT_LT(shortened.read(200000).size(), 200000);
  EXPECT_TRUE(shortened.failed());
  EXPECT_TRUE(shortened.atEnd());

  const QString garbage = dir.filePath("garbage");
  writeFile(garbage, "this is not a zlib stream at all");
  attachmentStream damaged(garbage, true, false);
  EXPECT_EQ(damaged.read(10).size(), 0);
  EXPECT_TRUE(damaged.failed());

  // A wrong checksum fails the read that meets the end, a header asking for a preset dictionary
  // or naming another method fails at once, and so does a stream too short for its header.
  QByteArray wrongSum = whole, dictionary = whole, method = whole;
  wrongSum[wrongSum.size() - 1] = static_cast<char>(wrongSum[wrongSum.size() - 1] ^ 1);
  dictionary[1] = static_cast<char>(0x20 | (31 - (0x7820 % 31)));  // check bits still right
  method[0] = 0x77;
  const std::pair<const char*, QByteArray> bad[] = {
      {"sum", wrongSum}, {"dictionary", dictionary}, {"method", method}, {"short", whole.left(1)}};
  for (const auto& [name, bytes] : bad) {
    writeFile(dir.filePath(name), bytes);
    attachmentStream in(dir.filePath(name), true, false);
    const QByteArray got = in.read(200001);
    EXPECT_TRUE(in.failed() && in.atEnd()) << name;
    EXPECT_EQ(got, std::string(name) == "sum" ? pattern(200000) : QByteArray()) << name;
  }
}

TEST(attachmentStream, readsACompressedBundleInAnyPiecesWhileInflatingAhead) {
  QTemporaryDir dir;
  // Several times what the reader inflates ahead, read in pieces that fall across its chunks.
  const QByteArray content =
      pattern(6 * readAheadInflater::chunks * readAheadInflater::chunkSize + 12345);
  const QString file = dir.filePath("z");
  writeFile(file, deflated(content));
  attachmentStream in(file, true, false);
  QByteArray read;
  for (const int64_t piece : {int64_t{1}, readAheadInflater::chunkSize - 1, int64_t{65537},
                              3 * readAheadInflater::chunkSize, int64_t{300000}})
    read += in.read(piece);
  EXPECT_EQ(read, content.left(read.size()));
  // Going back while the inflater is ahead starts it over.
  ASSERT_TRUE(in.setPosition(7));
  EXPECT_EQ(in.read(100), content.mid(7, 100));
  // Reading exactly up to the end meets it.
  ASSERT_TRUE(in.setPosition(content.size() - 5000));
  EXPECT_FALSE(in.atEnd());
  EXPECT_EQ(in.read(5000), content.right(5000));
  EXPECT_TRUE(in.atEnd());
  EXPECT_FALSE(in.failed());
  // Left part-way through, with the inflater waiting for room: it is stopped.
  attachmentStream left(file, true, false);
  EXPECT_EQ(left.read(10), content.left(10));
}

TEST(attachmentStream, writesAtTheFastestLevelAndReadsStreamsOfAnyLevel) {
  QTemporaryDir dir;
  // Many blocks of the parallel deflater, of bytes that deflate well and of bytes that do not,
  // in chunks that do not fall on its blocks' boundaries.
  QByteArray content;
  std::mt19937 rng(5);
  QByteArray noise(50000, Qt::Uninitialized);
  while (content.size() < 20 * parallelDeflater::blockSize) {
    for (int i = 0; i < 20000; ++i) content += "line " + QByteArray::number(rng() % 10007) + "\n";
    for (char& c : noise) c = static_cast<char>(rng());
    content += noise;
  }
  const QString ours = dir.filePath("ours");
  {
    attachmentStream out(ours, true, true);
    for (qsizetype at = 0; at < content.size(); at += 100003)
      ASSERT_TRUE(out.write(content.mid(at, 100003)));
    EXPECT_EQ(out.getPosition(), content.size());
    ASSERT_TRUE(out.close());
  }
  const QByteArray written = readFile(ours);
  ASSERT_GT(written.size(), 2);
  // The zlib header's level field: 0 for the fastest levels, 2 for the default one.
  EXPECT_EQ((static_cast<unsigned char>(written[1]) >> 6) & 3, 0);
  EXPECT_LT(written.size(), content.size() * 3 / 4);
  // One whole stream, checksum included, for any zlib reader.
  uLongf size = static_cast<uLongf>(content.size());
  QByteArray inflated(content.size(), Qt::Uninitialized);
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                       reinterpret_cast<const Bytef*>(written.constData()),
                       static_cast<uLong>(written.size())),
            Z_OK);
  EXPECT_TRUE(size == static_cast<uLongf>(content.size()) && inflated == content);

  // An empty bundle is an empty stream.
  const QString empty = dir.filePath("empty");
  {
    attachmentStream out(empty, true, true);
    ASSERT_TRUE(out.close());
  }
  attachmentStream none(empty, true, false);
  EXPECT_EQ(none.read(10).size(), 0);
  EXPECT_TRUE(none.atEnd());
  EXPECT_FALSE(none.failed());

  // Ours through our reader; and bundles of peers and of earlier versions, deflated in one
  // piece at other levels, read the same way.
  const QByteArray older = content.left(1 << 20);
  const std::pair<QString, QByteArray> bundles[] = {
      {ours, content}, {dir.filePath("level6"), older}, {dir.filePath("level9"), older}};
  writeFile(bundles[1].first, deflated(older, 6));
  writeFile(bundles[2].first, deflated(older, 9));
  for (const auto& [bundle, expected] : bundles) {
    attachmentStream in(bundle, true, false);
    ASSERT_TRUE(in.setPosition(1000));
    EXPECT_EQ(in.read(expected.size()), expected.mid(1000)) << bundle.toStdString();
    EXPECT_FALSE(in.failed());
    EXPECT_TRUE(in.atEnd());
  }
}

}  // namespace
}  // namespace quillet
