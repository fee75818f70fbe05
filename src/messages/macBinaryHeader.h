#pragma once
// The 128-byte header of a file in MacBinary form (I, II or III), read only as far as this
// system needs: where the data fork lies. Received MacBinary files keep their data fork alone;
// the resource fork and Finder information have no place on Linux, and the name in the header
// is ignored (the catalog names the file).
//
// After the header come a secondary header (its length rounded up to 128), the data fork
// (rounded up to 128) and the resource fork.
#include <QByteArray>
#include <cstdint>

namespace quillet {

class macBinaryHeader {
 public:
  static constexpr int64_t size = 128;

  // Reads a header; not valid() when `header` is not one.
  explicit macBinaryHeader(const QByteArray& header);

  bool valid() const { return isValid; }
  int64_t dataLength() const { return dataForkLength; }
  // Bytes from the start of the header to the first byte of the data fork.
  int64_t dataOffset() const { return size + roundUp(secondaryLength); }

  // The header's checksum: CRC-16 (polynomial 0x1021, start 0) over its first 124 bytes.
  static uint16_t crc(const char* bytes, int64_t count);

 private:
  static int64_t roundUp(int64_t n) { return (n + 127) / 128 * 128; }

  bool isValid = false;
  int64_t dataForkLength = 0;
  int64_t secondaryLength = 0;
};

}  // namespace quillet
