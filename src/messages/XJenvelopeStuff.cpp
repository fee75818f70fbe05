#include "messages/XJenvelopeStuff.h"

#include "messages/XJmessage.h"
#include "messages/XJmessengerStuff.h"

namespace quillet::XJenvelopeStuff {

namespace {

constexpr qsizetype kSubjectCharacters = 127;
constexpr qsizetype kStoredSubjectReach = 64 * 1024;

// The first `count` characters (code points, so a pair of surrogates is never cut) of `text`.
QString firstCharacters(const QString& text, qsizetype count) {
  qsizetype units = 0;
  for (qsizetype n = 0; n < count && units < text.size(); ++n)
    units +=
        text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate()
            ? 2
            : 1;
  return text.left(units);
}

}  // namespace

void envelopeRemoveSubjectPrefix(QString& text) {
  if (!text.startsWith(QLatin1String("Subject:"), Qt::CaseInsensitive)) return;
  qsizetype start = 8;
  while (start < text.size() && text[start] == u' ') ++start;
  text.remove(0, start);
}

QString envelopeGetSubject(XJmessage& message) {
  // A text left in the store's file is read no further than a subject line can reach.
  QString text = message.textIsStored() ? message.textStart(kStoredSubjectReach)
                                        : message.get(QStringLiteral("text")).toString();
  envelopeRemoveSubjectPrefix(text);
  const qsizetype cr = text.indexOf(u'\r');
  if (cr >= 1) return text.left(cr);
  return firstCharacters(text, kSubjectCharacters);
}

bool doesFolderAppearInAll(int32_t folderID) { return folderID != kFolderTrash; }

int32_t envelopeIconIndex(XJmessage& message) {
  const QString key = QStringLiteral("Micon");
  const QString text = message.defined(key) ? message.get(key).toString() : QString();
  return text.isEmpty() ? -1 : XJmessengerStuff::XJMpictureStore(text);
}

}  // namespace quillet::XJenvelopeStuff
