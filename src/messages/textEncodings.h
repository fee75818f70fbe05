#pragma once
// The character encodings a message's "encoding" key can name, by their old Text Encoding
// Converter codes (base in the low 16 bits, variant and format above). This system writes UTF-8;
// MacRoman and ISO Latin-1 are read so that text from older peers arrives legible.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace quillet::textEncodings {

inline constexpr int32_t kUTF8 = 134217984;  // Unicode, UTF-8 format
inline constexpr int32_t kMacRoman = 0;
inline constexpr int32_t kISOLatin1 = 0x0201;

// `bytes` read in the encoding of `code`; a code this system does not know reads as UTF-8.
QString decode(const QByteArray& bytes, int32_t code);
// Whether decode reads the encoding of `code` as UTF-8.
bool readsAsUTF8(int32_t code);

}  // namespace quillet::textEncodings
