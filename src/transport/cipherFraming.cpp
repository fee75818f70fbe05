/*
 * Builds and checks the opener and the answer seal of an enciphered exchange. The sender's side
 * uses opener() and later answerSealed(), which needs the same opener bytes again to recompute the
 * seal's hashes. The receiver's side calls getCrypter() on the growing input until it returns
 * something other than 0, then answerSeal() with the cipher it got. Nothing is kept here between
 * calls; the one lasting effect is the cipher a node adopts in getCrypter().
 */
#include "transport/cipherFraming.h"

#include <QCryptographicHash>

#include "core/betaStuff.h"

namespace quillet::cipherFraming {

namespace {

// "~" is excluded because it ends the type. Bytes from 0x80 up fail one of the two bounds whether
// char is signed or not.
bool isTypeByte(char c) { return c > ' ' && c < 0x7F && c != '~'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A refusal, counted as decided once `examined` bytes have been looked at.
int32_t refuse(QString& error, const QString& text, qsizetype examined,
               std::shared_ptr<XJencryption>& crypter) {
  crypter = nullptr;
  error = text;
  // At least 1, since getCrypter()'s callers read 0 as "wait for more bytes".
  return int32_t(std::max<qsizetype>(examined, 1));
}

QByteArray sha256(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Three digests of 32 bytes each, 96 in all. The fixed widths let answerSealed() compare the
// opener and result parts apart from the name in the middle.
QByteArray sealText(const QByteArray& opener, const QString& answerer, const QByteArray& result) {
  // Names compare without regard to letter case: a member we know as "Bob" seals as "bob".
  return sha256(opener) + sha256(answerer.toCaseFolded().toUtf8()) + sha256(result);
}

const QByteArray answerStart = QByteArrayLiteral("+\r\n");
const QByteArray answerEnd = QByteArrayLiteral("\r\n.\r\n");

}  // namespace

std::optional<QByteArray> answerSeal(XJencryption& crypter, const QByteArray& opener,
                                     const QString& answerer, const QByteArray& result) {
  const std::optional<QByteArray> sealed = crypter.encryptBlock(sealText(opener, answerer, result));
  if (!sealed) return std::nullopt;
  // Base64 contains no "~", CR or LF, so the last "~" before the end line is the seal's mark even
  // when the result has some of its own.
  return '~' + sealed->toBase64() + "\r\n";
}

sealCheck answerSealed(XJencryption& crypter, const QByteArray& opener, const QString& answerer,
                       const QByteArray& reply, QByteArray* result) {
  if (!reply.startsWith(answerStart)) return sealCheck::unsealed;
  const qsizetype end = reply.indexOf(answerEnd);
  if (end < 0) return sealCheck::unsealed;
  // For "+" CR LF "abc~QUJD" CR LF "." CR LF, `end` is 11 and `mark` is 6, giving the seal "QUJD"
  // and the result "abc". A reply without "~" gives -1, which the next test also turns away.
  const qsizetype mark = reply.lastIndexOf('~', end);
  if (mark < answerStart.size()) return sealCheck::unsealed;
  const auto seal = QByteArray::fromBase64Encoding(reply.mid(mark + 1, end - mark - 1),
                                                   QByteArray::AbortOnBase64DecodingErrors);
  if (!seal || seal.decoded.isEmpty()) return sealCheck::unsealed;
  const QByteArray text = reply.mid(answerStart.size(), mark - answerStart.size());
  const std::optional<QByteArray> plain = crypter.decryptBlock(seal.decoded);
  if (!plain) return sealCheck::unsealed;
  const QByteArray expected = sealText(opener, answerer, text);
  if (*plain == expected) {
    if (result) *result = text;
    return sealCheck::sealed;
  }
  // A holder of the key answered this very exchange, under a name other than the one we meant.
  const qsizetype hashSize = expected.size() / 3;
  // Only the middle digest, the name's, may differ here; a different opener or result makes the
  // reply count as unsealed.
  const bool thisExchange = plain->size() == expected.size() &&
                            plain->left(hashSize) == expected.left(hashSize) &&
                            plain->right(hashSize) == expected.right(hashSize);
  return thisExchange ? sealCheck::byAnother : sealCheck::unsealed;
}

QByteArray blockHeader(qsizetype cipherTextLength) {
  return QByteArray::number(cipherTextLength) + '.';
}

std::optional<QByteArray> opener(XJencryption& crypter) {
  // encryptForSend() has to supply the length header along with the cipher text, because
  // getCrypter() expects digits and "." right after the second "~".
  std::optional<QByteArray> check = crypter.encryptForSend(QByteArray(checkText));
  if (!check) return std::nullopt;
  return '~' + crypter.type().toUtf8() + '~' + *check;
}

int32_t getCrypter(const QByteArray& text, crypterHolder& node,
                   std::shared_ptr<XJencryption>& crypter, QString& error) {
  // -1 stands for a fault inside the lambda, whose own returns are 0 or more.
  const int32_t examined = betaStuff::guarded(betaStuff::failWith(int32_t(-1)), [&]() -> int32_t {
    crypter = nullptr;
    if (text.isEmpty()) return 0;
    if (text[0] != '~') return refuse(error, malformedHeader, 1, crypter);

    // The head, "~" type "~" digits ".", decided byte by byte so that a bad byte is refused as
    // soon as it arrives.
    const qsizetype scan = std::min(text.size(), maxOpenerHead);
    qsizetype typeEnd = -1;  // index of the second "~"
    qsizetype headLength = 0;
    for (qsizetype i = 1; i < scan && headLength == 0; ++i) {
      const char c = text[i];
      if (typeEnd < 0) {
        if (c == '~')
          typeEnd = i;
        else if (!isTypeByte(c))
          return refuse(error, malformedHeader, i + 1, crypter);
      } else if (c == '.' && i > typeEnd + 1) {
        // Needs at least one digit before the "."; a "." directly after the second "~" falls to
        // the digit test and is refused.
        headLength = i + 1;
      } else if (!isDigit(c)) {
        return refuse(error, malformedHeader, i + 1, crypter);
      }
    }
    // A head still open after 64 bytes is refused; a shorter one waits for more input.
    if (headLength == 0)
      return scan == maxOpenerHead ? refuse(error, malformedHeader, scan, crypter) : 0;

    // The limit is tested after each digit, so a long run of digits cannot overflow. "300." goes
    // 3, 30, 300 and is refused at the last, being above 256.
    qsizetype blockLength = 0;
    for (qsizetype i = typeEnd + 1; i < headLength - 1; ++i) {
      blockLength = blockLength * 10 + (text[i] - '0');
      if (blockLength > maxCheckBlock) return refuse(error, malformedHeader, headLength, crypter);
    }
    // A head of 6 bytes naming a block of 40 needs 46 bytes; until then the answer is 0 and the
    // next call scans again from the start.
    const qsizetype openerLength = headLength + blockLength;
    if (text.size() < openerLength) return 0;

    std::shared_ptr<XJencryption> candidate = node.heldCrypter();
    const bool adopting = !candidate;
    if (adopting) {
      QString made;
      candidate = node.makeCrypter(QString::fromLatin1(text.mid(1, typeEnd - 1)), made);
      if (!candidate)
        return refuse(error, made.isEmpty() ? QString(noCrypter) : made, openerLength, crypter);
    }
    const std::optional<QByteArray> check =
        candidate->decryptBlock(text.mid(headLength, blockLength));
    if (!check || *check != QByteArray(checkText))
      return refuse(error, badCheckBlock, openerLength, crypter);
    // Adopted only after the check text matched; otherwise a failed opener would leave the node a
    // cipher by which all later openers are judged.
    if (adopting) node.adoptCrypter(candidate);
    crypter = std::move(candidate);
    error.clear();
    // At most 64 + 256, so the cast loses nothing. Bytes beyond this length are left for the
    // caller.
    return int32_t(openerLength);
  });
  // A fault of ours while the opener was read refuses the exchange rather than wait on it.
  if (examined < 0) return refuse(error, QStringLiteral("internal error"), 1, crypter);
  return examined;
}

}  // namespace quillet::cipherFraming
