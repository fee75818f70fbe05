#pragma once
// The receiving side of the cipher framing, without sockets: bytes go in as they arrive, plain
// bytes for the message parser (or a refusal) come out. The receive connection appends each
// read and then takes events until it is told to wait, or until its parser has the whole
// message and stops asking.
//
// The first byte decides: "~" starts an opener, checked with cipherFraming::getCrypter; any
// other byte makes the exchange plain, which a node that requires encryption refuses. After a
// good opener the bytes are cipher blocks, each deciphered and handed on whole; a header that
// is not digits and "." within 11 bytes, a block larger than cipherFraming::maxDataBlock and a
// block that does not authenticate are refused. A refusal is final and drops every byte held.
//
// A reader told to hand over blocks gives each enciphered block out still enciphered, for its
// caller to decipher (on worker threads, keeping the order); a block that then does not
// authenticate is the caller's to refuse with cipherFraming::badBlock.
//
// Holds at most one incomplete block plus the bytes of one append.
#include <QByteArray>
#include <QString>
#include <memory>

#include "transport/XJencryption.h"
#include "transport/crypterHolder.h"

namespace quillet {

class cipherReader {
 public:
  enum class kind {
    wait,     // nothing more until more bytes arrive
    plain,    // `plain` holds the next plain bytes of the message
    sealed,   // the next block, still enciphered: `sealed` holds it from `sealedFrom` on
    refused,  // the exchange ends; `refusal` is the text of the "-" reply; repeated from now on
  };
  struct event {
    kind what = kind::wait;
    QByteArray plain;
    QString refusal;
    QByteArray sealed =
        {};  // shared with the reader, never changed: the reader's next append copies
    qsizetype sealedFrom = 0;
    qsizetype sealedLength = 0;
  };

  // `node` must outlive the reader.
  explicit cipherReader(crypterHolder& node);

  void append(const QByteArray& bytes);
  // The same for a caller that reads the bytes itself: room for `count` more bytes, to be
  // filled and then confirmed with appended(the number put there, at most `count`), before
  // anything else is asked of the reader. Saves copying each read once more.
  char* appendSpace(qsizetype count);
  void appended(qsizetype count);
  event next();
  // From now on enciphered blocks come out as kind::sealed.
  void handOverBlocks() { handOver = true; }

  // The exchange's cipher once its opener passed; null before that and for a plain exchange.
  const std::shared_ptr<XJencryption>& crypter() const { return theCrypter; }
  bool isEnciphered() const { return state == phase::enciphered; }
  // The bytes of the good opener the exchange began with; empty before that and when plain.
  const QByteArray& openerBytes() const { return opener; }
  // Bytes held that no event has given out yet: a block or header still arriving.
  qsizetype heldBytes() const { return available(); }

 private:
  enum class phase { first, opener, plain, enciphered, refused };

  event refuse(const QString& text);
  qsizetype available() const { return buffer.size() - pos; }

  crypterHolder& node;
  phase state = phase::first;
  QByteArray buffer;
  qsizetype pos = 0;           // bytes of `buffer` already taken
  qsizetype spaceFrom = 0;     // where the room given by appendSpace starts
  qsizetype blockLength = -1;  // cipher text length of the block being collected; -1: header next
  std::shared_ptr<XJencryption> theCrypter;
  QByteArray opener;
  QString refusal;
  bool handOver = false;
};

}  // namespace quillet
