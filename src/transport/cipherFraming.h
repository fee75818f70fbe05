#pragma once
// The bytes of an enciphered exchange, and the limits that keep a peer from making us hold more
// than an honest peer ever sends.
//
//   opener:       "~" type "~" check-block
//   cipher block: length "." cipher-text     (length: the cipher text's bytes, ASCII decimal)
//
// The opener's check block holds the fixed check text; a receiver that deciphers it to exactly
// that text holds the same cipher and pass phrase as the sender. After the opener the sender's
// bytes are cipher blocks, one after another with nothing between them.
//
// The answer stays plain text, so that any peer can read it, but a "+" answer to an enciphered
// exchange carries a seal as its last line before the end line:
//
//   "+" CR LF result "~" seal CR LF "." CR LF      (seal: Base64 of one cipher text)
//
// The seal's plain text is the SHA-256 of the exchange's opener, the SHA-256 of the answering
// user's name (case-folded, UTF-8) and the SHA-256 of the result. A user renamed lately answers
// mail for the old name, from a peer that has not heard of the rename, under the old name: the
// one its sender meant (XJnode::sealName). Only a holder of the key can
// make it, and only for this exchange: the opener's check block has a fresh random nonce. A
// sender that enciphered takes nothing else as "+", and only with the name of the peer it meant,
// so a host without the pass phrase that took a member's address cannot pass for it by
// answering "+", nor by playing back a member's recorded answer, nor by handing the connection
// on to another member, whose seal names that other member. A reader that knows nothing of
// seals sees a result with one more line, which the hello packet of a ping answer ignores.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "transport/XJencryption.h"
#include "transport/crypterHolder.h"

namespace quillet::cipherFraming {

// The plain text of every opener's check block: the same on every peer, for all time.
inline constexpr char checkText[] = "quill";

// "~", the type, "~", the check block's length digits and ".".
inline constexpr qsizetype maxOpenerHead = 64;
// The check block's cipher text.
inline constexpr qsizetype maxCheckBlock = 256;
// The largest value a peer may send us, and a data block's cipher text: the value limit plus
// room for what a cipher adds.
inline constexpr qsizetype maxValue = 16 * 1024 * 1024;
inline constexpr qsizetype maxDataBlock = maxValue + 64;
// Senders cut longer texts into blocks of at most this much plain text.
inline constexpr qsizetype maxPlainBlock = maxValue;
// A data block header that has not ended in "." by this many bytes is refused.
inline constexpr qsizetype maxBlockHeader = 11;

// Refusal texts, sent to the peer after "- ".
inline constexpr char malformedHeader[] = "malformed encryption header";
inline constexpr char noCrypter[] = "unknown error while creating decrypter";
inline constexpr char badCheckBlock[] = "unable to decrypt test string";
inline constexpr char badFormat[] = "bad cryptformat";
inline constexpr char badBlock[] = "unable to decrypt block";
inline constexpr char encryptionRequired[] = "encryption required";

// "123." for a cipher text of 123 bytes.
QByteArray blockHeader(qsizetype cipherTextLength);

// The opener a sender writes first with `crypter`: "~", its type, "~" and the check text as a
// cipher block. Nothing when enciphering failed.
std::optional<QByteArray> opener(XJencryption& crypter);

// The seal line ("~" seal CR LF) that follows `result` in the "+" answer, given by user
// `answerer`, to the exchange that began with `opener`. Nothing when enciphering failed.
std::optional<QByteArray> answerSeal(XJencryption& crypter, const QByteArray& opener,
                                     const QString& answerer, const QByteArray& result);

// What the seal of a "+" answer shows.
enum class sealCheck {
  unsealed,  // no seal of this exchange under our key: anyone may have answered
  sealed,    // sealed for this exchange by the user we meant
  byAnother  // sealed for this exchange, but by another user: the exchange went elsewhere
};
// Whether `reply`, a complete "+" answer (up to its first CR LF "." CR LF), carries the seal of
// user `answerer` (letter case aside) for the exchange that began with `opener`; when it does,
// `result` gets the result before the seal.
sealCheck answerSealed(XJencryption& crypter, const QByteArray& opener, const QString& answerer,
                       const QByteArray& reply, QByteArray* result = nullptr);

// Checks the opener at the start of `text`, all bytes received so far on a connection whose
// first byte is "~". Returns 0 while no decision can be made (wait for more bytes); otherwise
// a length above 0 with `crypter` set and `error` empty when the opener is good and the cipher
// bytes start at that length, or with `crypter` null and `error` set when the exchange is to be
// refused. A node without a cipher has one made for the opener's type and keeps it only when
// the check block deciphered with it; a node with a cipher checks every opener with that one,
// whatever type it names.
//
// Refused at once, so that no peer can keep a connection waiting on a header that will never
// be good: a type byte that is not printable ASCII, anything but digits and then "." after the
// second "~", a head of more than maxOpenerHead bytes and a check block of more than
// maxCheckBlock bytes, all with malformedHeader.
int32_t getCrypter(const QByteArray& text, crypterHolder& node,
                   std::shared_ptr<XJencryption>& crypter, QString& error);

}  // namespace quillet::cipherFraming
