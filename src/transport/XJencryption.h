#pragma once
// The connection cipher of a peer exchange. This class is the cipher of no cipher: its blocks
// pass unchanged and its type is empty, so code that holds "some cipher" needs no special case.
// XJencryptionStandard is the one real cipher.
//
// Every operation can fail, and failure is a value: an empty optional. A cipher text that does
// not authenticate deciphers to nothing, never to garbled bytes; the receiver then ends the
// exchange with a refusal.
#include <QByteArray>
#include <QString>
#include <optional>

namespace quillet {

class XJencryption {
 public:
  XJencryption() = default;
  virtual ~XJencryption() = default;
  XJencryption(const XJencryption&) = delete;
  XJencryption& operator=(const XJencryption&) = delete;

  // The cipher text of `text`; here, `text` itself.
  virtual std::optional<QByteArray> encryptBlock(const QByteArray& text);
  // The plain text of a cipher text, or nothing when it does not decipher; here, `text` itself.
  virtual std::optional<QByteArray> decryptBlock(const QByteArray& text);
  // `text` as cipher blocks ready for the wire: the byte length of the cipher text in decimal,
  // ".", then the cipher text. A text longer than cipherFraming::maxPlainBlock goes out as
  // several such blocks one after the other, so that no block an honest peer writes exceeds
  // what a receiver accepts; the receiver joins their plain texts. Nothing when enciphering
  // failed.
  virtual std::optional<QByteArray> encryptForSend(const QByteArray& text);
  // The name of the cipher written into the opener; empty here.
  virtual QString type() const;
};

}  // namespace quillet
