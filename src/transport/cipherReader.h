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
    refused,  // the exchange ends; `refusal` is the text of the "-" reply; repeated from now on
  };
  struct event {
    kind what = kind::wait;
    QByteArray plain;
    QString refusal;
  };

  // `node` must outlive the reader.
  explicit cipherReader(crypterHolder& node);

  void append(const QByteArray& bytes);
  event next();

  // The exchange's cipher once its opener passed; null before that and for a plain exchange.
  const std::shared_ptr<XJencryption>& crypter() const { return theCrypter; }
  bool isEnciphered() const { return state == phase::enciphered; }

 private:
  enum class phase { first, opener, plain, enciphered, refused };

  event refuse(const QString& text);
  qsizetype available() const { return buffer.size() - pos; }

  crypterHolder& node;
  phase state = phase::first;
  QByteArray buffer;
  qsizetype pos = 0;           // bytes of `buffer` already taken
  qsizetype blockLength = -1;  // cipher text length of the block being collected; -1: header next
  std::shared_ptr<XJencryption> theCrypter;
  QString refusal;
};

}  // namespace quillet
