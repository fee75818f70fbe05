/*
 * Tests whether 128 bytes form a MacBinary header and takes from them the lengths that place the
 * data fork. The constructor returns at the first failed test, before any field is set, so a
 * rejected header keeps lengths of 0.
 */
#include "messages/macBinaryHeader.h"

namespace quillet {

namespace {

// The cast to uint8_t stops a byte of 0x80 or more from sign-extending over the higher bytes.
uint32_t bigEndian(const QByteArray& bytes, int at, int width) {
  uint32_t n = 0;
  for (int i = 0; i < width; ++i) n = n << 8 | static_cast<uint8_t>(bytes[at + i]);
  return n;
}

}  // namespace

uint16_t macBinaryHeader::crc(const char* bytes, int64_t count) {
  uint16_t crc = 0;
  for (int64_t i = 0; i < count; ++i) {
    crc ^= static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
  }
  return crc;
}

macBinaryHeader::macBinaryHeader(const QByteArray& header) {
  if (header.size() != size) return;
  const int nameLength = static_cast<uint8_t>(header[1]);
  if (header[0] != 0 || header[74] != 0 || nameLength < 1 || nameLength > 63) return;
  // MacBinary II and III carry a checksum; MacBinary I has none but keeps byte 82 zero.
  const bool checked = crc(header.constData(), 124) == bigEndian(header, 124, 2);
  if (!checked && header[82] != 0) return;
  const uint32_t data = bigEndian(header, 83, 4);
  if (data > 0x7FFFFFFF) return;
  dataForkLength = data;
  // A secondary length of 100, for instance, puts dataOffset() at 128 + 128 = 256.
  secondaryLength = checked ? bigEndian(header, 120, 2) : 0;
  isValid = true;
}

}  // namespace quillet
