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
#include <functional>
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
  // The length of the plain text of a cipher text of `cipherLength` bytes, known before it is
  // deciphered, so that a receiver knows where each block's bytes go while the blocks before it
  // are still being deciphered; here `cipherLength` itself.
  virtual qsizetype plainLength(qsizetype cipherLength) const;

  // A block function that any thread may call, any number at once: it touches nothing but its
  // argument and what it holds itself.
  using blockFunction = std::function<std::optional<QByteArray>(const QByteArray&)>;
  // encryptForSend and decryptBlock as such functions, for enciphering and deciphering the
  // blocks of a large transfer on worker threads; made on the event-loop thread. Empty when the
  // cipher has none (here): its blocks are then handled on the event-loop thread.
  virtual blockFunction concurrentEncryptorForSend();
  virtual blockFunction concurrentDecryptor();

 protected:
  // `text` framed as encryptForSend describes, each block enciphered with `encrypt`. Throws
  // nothing, so that worker threads may call it.
  static std::optional<QByteArray> frame(const QByteArray& text,
                                         const blockFunction& encrypt) noexcept;
};

}  // namespace quillet
