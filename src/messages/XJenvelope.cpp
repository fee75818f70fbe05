/*
 * Builds the short record of a message, either from single values or from a whole message, and
 * turns it into text and back. The writer and the reader share an unmarked sequence of nine values
 * followed by an optional picture, so they have to change together. Flags are kept as letters in
 * one string and compared without regard to case.
 */
#include "messages/XJenvelope.h"

#include "core/SerializableStuff.h"
#include "core/betaStuff.h"
#include "core/iconText.h"
#include "core/stringUtilities.h"
#include "messages/XJenvelopeStuff.h"
#include "messages/XJmessage.h"
#include "messages/XJmessengerStuff.h"

namespace quillet {

namespace {

// The number of entries of a catalog, read from its text as the catalog itself reads it. The
// catalog is known here only as a record, so its text is all there is to count.
int32_t catalogEntries(Serializable& catalog) {
  return static_cast<int32_t>(stringUtilities::splitToDictionary(
                                  catalog.serialize(), QStringLiteral("."), QStringLiteral(":"))
                                  .Count());
}

}  // namespace

const QString XJenvelope::kControlSubject = QStringLiteral("< control message >");

XJenvelope::XJenvelope(const QString& id, const QString& who, double date, const QString& subject,
                       int32_t folderID, bool sentByMe) {
  this->id = id;
  this->who = who;
  this->date = date;
  this->subject = subject;
  this->folderID = folderID;
  this->sentByMe = sentByMe;
  status = QStringLiteral("0");
}

XJenvelope::XJenvelope(XJmessage& message, const QString& subject, int32_t folderID,
                       bool sentByMe) {
  // The assignment to *this replaces the whole envelope, so it must come before enclosures, icon
  // and flags are set; later it would wipe them out.
  betaStuff::guarded([&] {
    // A message with "Mdelay" is dated by that value, others by "date".
    const QString delayKey = QStringLiteral("Mdelay");
    *this = XJenvelope(
        message.get(QStringLiteral("id")).toString(),
        sentByMe ? message.getTo() : message.get(QStringLiteral("orig")).toString(),
        message.get(message.defined(delayKey) ? delayKey : QStringLiteral("date")).toDouble(),
        subject, folderID, sentByMe);
    // -1 means no enclosures, and also covers a message that claims attachments but carries no
    // catalog object.
    auto catalog = message.get(QStringLiteral("encsCat")).toObject();
    enclosures = message.hasAttachments() && catalog ? catalogEntries(*catalog) : -1;
    iconIndex = XJenvelopeStuff::envelopeIconIndex(message);
    if (message.defined(QStringLiteral("priority")))
      setFlag(message.get(QStringLiteral("priority")).toString());
  });
}

QString XJenvelope::type() { return QStringLiteral("XJen"); }

// Turns a missing result into an empty string; a caller that must recognize failure uses
// trySerialize.
QString XJenvelope::serialize() { return trySerialize().value_or(QString()); }

std::optional<QString> XJenvelope::trySerialize() {
  return betaStuff::guarded(betaStuff::failWith(std::nullopt),
                            [&]() -> std::optional<QString> { return envelopeText(); });
}

bool XJenvelope::unserialize(const QString& text) {
  return betaStuff::guarded(betaStuff::failWith(false), [&] { return readEnvelopeText(text); });
}

QString XJenvelope::envelopeText() {
  using SerializableStuff::serializeToString;
  // The order of these values is the format, and readEnvelopeText takes them back by position.
  QString text = serializeToString(id) + serializeToString(date) + serializeToString(folderID) +
                 serializeToString(subject) + serializeToString(who) + serializeToString(status) +
                 serializeToString(sentByMe) + serializeToString(enclosures) +
                 serializeToString(flags);
  const auto& pictures = XJmessengerStuff::XJMpictureList();
  // iconIndex is only a position in the picture list, so the picture itself is written. An index
  // of -1 or past the end adds nothing, which reads back as -1.
  if (iconIndex >= 0 && static_cast<size_t>(iconIndex) < pictures.size())
    text += iconText::encode(pictures[iconIndex]);
  return text;
}

bool XJenvelope::readEnvelopeText(const QString& text) {
  QString rest = text;
  variant values[9];
  // Each call takes its value off the front of rest, so after nine calls only the picture is left
  // there.
  for (variant& value : values) SerializableStuff::unserializeFromString(rest, value, true);
  id = values[0].toString();
  date = values[1].toDouble();
  folderID = values[2].toInt();
  subject = values[3].toString();
  who = values[4].toString();
  status = values[5].toString();
  sentByMe = values[6].toBool();
  enclosures = values[7].toInt();
  // Flags consisting of a lone "t" can come back as a boolean, so true is turned back into that
  // letter.
  if (values[8].isBool()) {
    if (values[8].toBool()) flags = QStringLiteral("t");
  } else {
    flags = values[8].toString();
  }
  iconIndex = rest.isEmpty() ? -1 : XJmessengerStuff::XJMpictureStore(rest);
  return true;
}

bool XJenvelope::isInternalMessage() const {
  return subject.compare(kControlSubject, Qt::CaseInsensitive) == 0;
}

// This is a substring search, so with flags "ab" both "B" and "ab" are found. An empty flag counts
// as present, and setFlag then adds nothing.
bool XJenvelope::hasFlag(const QString& flag) const {
  return flags.contains(flag, Qt::CaseInsensitive);
}

void XJenvelope::setFlag(const QString& flag) {
  if (!hasFlag(flag)) flags += flag;
}

}  // namespace quillet
