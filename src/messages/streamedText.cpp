#include "messages/streamedText.h"

#include <sys/mman.h>

#include <QScopeGuard>
#include <QStringDecoder>
#include <cstdint>
#include <utility>

#include "core/CRLFstuff.h"

namespace quillet {

namespace {

constexpr qsizetype kLongestHeld = 65536;
constexpr qsizetype kReserveFrom = 1024 * 1024;
// What decoding a piece may need beyond the text's own length for a moment: an escape held from
// the piece before, and the decoder's room for one more character.
constexpr qsizetype kDecodingRoom = 8;

// Whether a piece may begin at `i`: an ASCII byte or the lead byte of a UTF-8 sequence, but not
// a byte order mark, nor what may yet become one.
bool startsCharacter(const QByteArray& bytes, qsizetype i) {
  const auto b = static_cast<unsigned char>(bytes[i]);
  if (b < 0x80) return true;
  if (b < 0xC2 || b > 0xF4) return false;
  if (b != 0xEF) return true;
  return i + 2 < bytes.size() && !(static_cast<unsigned char>(bytes[i + 1]) == 0xBB &&
                                   static_cast<unsigned char>(bytes[i + 2]) == 0xBF);
}

// Asks for the room of a long text to be backed by large pages where the system offers them on
// request: the text is written into fresh memory, and a fault per 4 KiB page costs more than
// all else its reading does.
void preferLargePages(void* data, qsizetype bytes) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + uintptr_t(bytes)) & ~(kLargePage - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// Moves `data` into fresh room for `capacity` elements, asked to be backed by large pages before
// anything is written there: growing it in place could copy it into fresh small pages, and then
// the faults of its first megabytes alone would hold the turn.
template <typename Array>
void moveIntoRoom(Array& data, qsizetype capacity) {
  Array room;
  room.reserve(capacity);
  preferLargePages(room.data(), room.capacity() * qsizetype(sizeof(*room.constData())));
  room.append(data.constData(), data.size());
  data = std::move(room);
}

}  // namespace

void streamedText::append(QByteArrayView bytes) {
  bytes_.append(bytes);
  if (bytes_.isEmpty() || (bytes_[0] != 's' && bytes_[0] != 'S')) return;
  // A long text has the room of the longest at once: growing it by copies would hold one turn
  // with each copy, and room not yet written costs no memory.
  if (bytes_.size() > kReserveFrom && text_.capacity() < longest_ + kDecodingRoom) {
    moveIntoRoom(bytes_, longest_);
    moveIntoRoom(text_, longest_ + kDecodingRoom);
    bytesAhead_.follow(bytes_.constData(), bytes_.capacity());
    textAhead_.follow(text_.constData(), text_.capacity() * qsizetype(sizeof(QChar)));
  }
  // Where nothing is followed these do nothing.
  const auto aheadOfWriting = qScopeGuard([this] {
    bytesAhead_.written(bytes_.size());
    textAhead_.written(text_.size() * qsizetype(sizeof(QChar)));
  });
  // A character is at most four bytes long: a place to cut is among the last few. Bytes that
  // are not UTF-8 may offer none; they are not held back for long.
  for (qsizetype cut = bytes_.size() - 1; cut > decoded_ && cut >= bytes_.size() - 4; --cut)
    if (startsCharacter(bytes_, cut)) {
      decodeUpTo(cut);
      return;
    }
  if (bytes_.size() - decoded_ > kLongestHeld) decodeUpTo(bytes_.size());
}

void streamedText::decodeUpTo(qsizetype end) {
  const QByteArrayView piece(bytes_.constData() + decoded_, end - decoded_);
  decoded_ = end;
  // Decoded straight into the text's room and unescaped there: a piece costs no copies of its
  // own, which for a text of megabytes are most of what its reading costs.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const qsizetype from = text_.size();
  const qsizetype held = pendingBackslash_ ? 1 : 0;
  text_.resize(from + held + utf8.requiredSpace(piece.size()));
  QChar* const start = text_.data() + from;
  // An escape split between two pieces is read whole with the next one.
  if (pendingBackslash_) *start = u'\\';
  qsizetype length = utf8.appendToBuffer(start + held, piece) - start;
  qsizetype backslashes = 0;
  while (backslashes < length && start[length - 1 - backslashes] == u'\\') ++backslashes;
  pendingBackslash_ = backslashes % 2 == 1;
  if (pendingBackslash_) --length;
  text_.resize(from + CRLFstuff::CRLFdecodeInPlace(start, length));
}

std::optional<QString> streamedText::finish() {
  if (bytes_.isEmpty() || (bytes_[0] != 's' && bytes_[0] != 'S')) return std::nullopt;
  decodeUpTo(bytes_.size());
  if (pendingBackslash_) text_ += u'\\';
  pendingBackslash_ = false;
  // The text and the bytes are kept as long as the message: room made present ahead of them
  // and never written goes back now.
  bytesAhead_.release();
  textAhead_.release();
  return std::exchange(text_, QString());
}

}  // namespace quillet
