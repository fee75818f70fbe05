/*
 * Converts pieces as they are pulled from the wrapped source, CR LF pairs first, because replacing
 * lone CRs first would leave two line feeds for each pair.
 */
#include "archive/lineFeedSource.h"

namespace quillet {

QString lineFeedSource::next(qsizetype most) {
  QString piece = text->next(most);
  if (piece.contains(QChar(13))) {
    piece.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    piece.replace(QChar(13), QChar(10));
  }
  return piece;
}

std::unique_ptr<textSource> lineFeedSource::rest() const {
  return std::make_unique<lineFeedSource>(text->rest());
}

}  // namespace quillet
