#include "alerts/fieldLinks.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <cstdlib>

namespace quillet::fieldLinks {

int characterAt(const QTextEdit& field, QPoint viewportPoint) {
  QTextDocument* document = field.document();
  QAbstractTextDocumentLayout* layout = document->documentLayout();
  const QPointF point = QPointF(viewportPoint) + QPointF(field.horizontalScrollBar()->value(),
                                                         field.verticalScrollBar()->value());
  const int boundary = layout->hitTest(point, Qt::ExactHit);
  if (boundary < 0) return -1;
  // The hit test answers the nearest boundary between characters; the character under the
  // pointer is the one whose box the point lies in, found on the line that holds the point.
  const QTextBlock block = document->findBlock(boundary);
  const QTextLayout* lines = block.layout();
  if (!block.isValid() || !lines) return -1;
  const QPointF inBlock = point - layout->blockBoundingRect(block).topLeft();
  for (int i = 0; i < lines->lineCount(); ++i) {
    const QTextLine line = lines->lineAt(i);
    if (inBlock.y() < line.y() || inBlock.y() >= line.y() + line.height()) continue;
    if (inBlock.x() < line.x() || inBlock.x() >= line.x() + line.naturalTextWidth()) return -1;
    const int at = line.xToCursor(inBlock.x(), QTextLine::CursorOnCharacter);
    if (at < line.textStart() || at >= line.textStart() + line.textLength()) return -1;
    return block.position() + at;
  }
  return -1;
}

int linkAt(const QList<int32_t>& positions, int character) {
  if (character < 0) return -1;
  for (qsizetype i = 0; i + 1 < positions.size(); i += 2) {
    // (start, start + length + 1): the link's own characters are start to start + length - 1.
    if (positions[i] <= character && character < positions[i + 1] - 1) return int(i);
  }
  return -1;
}

bool isClick(QPoint press, QPoint release) {
  return std::abs(release.x() - press.x()) < clickSlop &&
         std::abs(release.y() - press.y()) < clickSlop;
}

}  // namespace quillet::fieldLinks
