/*
 * Turns one peer's record into its one-line text and back, and answers whether the peer is
 * reachable and proven. serialize() cleans the fields as it writes, while unserialize() tests the
 * field count and the name before it changes anything, so a refused text leaves the record as it
 * was. Reachability rests on the mark, the address and the seen time; proof rests on answeredPing,
 * which the text does not carry.
 */
#include "directory/XJdestination.h"

#include <cmath>

#include "core/CRLFstuff.h"
#include "core/IPutilities.h"
#include "core/appContext.h"
#include "core/listUtilities.h"
#include "core/logger.h"
#include "core/nameRules.h"
#include "core/stringUtilities.h"
#include "directory/TCPIPaddress.h"
#include "directory/destinationStuff.h"

namespace quillet {

namespace {

const QString kTab = QStringLiteral("\t");

// A field that has no escaping of its own: whatever control character got in is dropped, so
// that a stored line keeps its fourteen fields.
QString plainField(const QString& text) {
  QString out = text;
  out.remove(QLatin1Char('\t')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  return out;
}

// Infinity and NaN become 0, which means never seen, so they cannot win a later comparison of
// times.
double timeField(const QString& text) {
  const double t = stringUtilities::val(text);
  return std::isfinite(t) ? t : 0;
}

// The negated test also catches NaN, for which v > 0 is false, and the upper bound comes before
// the cast because converting a double that does not fit is undefined. So -4 gives 0, 12.7 gives
// 12 and 300 gives 255.
uint8_t colourField(const QString& text) {
  const double v = stringUtilities::val(text);
  if (!(v > 0)) return 0;
  return v >= 255 ? 255 : static_cast<uint8_t>(v);
}

}  // namespace

XJdestination::XJdestination(const QString& nameText, const QString& platformText,
                             const QString& versionText, const QString& flagsText,
                             double seenByAnyone)
    : name(nameText),
      platform(platformText),
      version(versionText),
      flags(flagsText),
      lastTimeSeenByAnyone(seenByAnyone) {}

// The delegated constructor takes five fields and the body the rest, so a field added to the class
// has to be added here as well or the copy holds its default.
XJdestination::XJdestination(const XJdestination& other)
    : XJdestination(other.name, other.platform, other.version, other.flags,
                    other.lastTimeSeenByAnyone) {
  TCPIPdest.available = other.TCPIPdest.available;
  TCPIPdest.ipAddr = other.TCPIPdest.ipAddr;
  displayColor = other.displayColor;
  lastTimeSeenByMe = other.lastTimeSeenByMe;
  answeredPing = other.answeredPing;
  nickname = other.nickname;
  userComments = other.userComments;
  data.emplace();
  if (other.data)
    for (qsizetype i = 0; i < other.data->Count(); ++i)
      data->set(other.data->Key(i), other.data->ValueAt(i).toString());
}

std::shared_ptr<XJaddress> XJdestination::makeAddress(
    int32_t port, const TCPIPaddress::endpointMaker& endpoints) const {
  if (!TCPIPdest.available) return nullptr;
  auto address = std::make_shared<TCPIPaddress>(TCPIPdest.ipAddr, port, endpoints);
  address->name = name;
  return address;
}

QString XJdestination::serialize() {
  // Works on a copy, so the record keeps its TABs and only the text gets the blanks.
  QString comment = userComments;
  comment.replace(kTab, QStringLiteral("    "));
  QString dataText;
  if (data) {
    Dictionary clean;
    for (qsizetype i = 0; i < data->Count(); ++i)
      clean.set(plainField(data->Key(i)), plainField(data->ValueAt(i).toString()));
    dataText = stringUtilities::joinDictionary(clean, QStringLiteral("="), QStringLiteral("|"));
  }
  const QStringList fields = {
      plainField(name),
      plainField(nickname),
      CRLFstuff::CRLFencoder(comment),
      plainField(TCPIPdest.ipAddr),
      stringUtilities::integerToString(displayColor.r),
      stringUtilities::integerToString(displayColor.g),
      stringUtilities::integerToString(displayColor.b),
      plainField(platform),
      plainField(version),
      stringUtilities::doubleToString(lastTimeSeenByMe),
      plainField(flags),
      dataText,
      TCPIPdest.available ? QStringLiteral("1") : QStringLiteral("0"),
  };
  // Thirteen joined fields hold twelve TABs; the one added here makes thirteen and leaves the
  // fourteenth field empty when the time is 0.
  QString text = fields.join(kTab) + kTab;
  if (lastTimeSeenByAnyone > 0) text += stringUtilities::doubleToString(lastTimeSeenByAnyone);
  return text;
}

bool XJdestination::unserialize(const QString& text) {
  const list pieces = listUtilities::splitList(text, kTab);
  const int32_t count = pieces.len();
  if (count < 11) return false;
  // Numbered from 1 to match the field order in the header; the list itself counts from 0.
  auto piece = [&](int32_t number) { return pieces.get(number - 1).toString(); };

  const QString newName = piece(1);
  if (!nameRules::isValidUserName(newName)) {
    if (auto* l = theApp().theLog)
      l->log(3, QStringLiteral("XJdestination"),
             QStringLiteral("Refused a destination with the name ") + logger::peerText(newName));
    return false;
  }
  name = newName;
  nickname = nameRules::cutPeerField(piece(2));
  userComments = CRLFstuff::CRLFdecoder(piece(3));
  displayColor = {colourField(piece(5)), colourField(piece(6)), colourField(piece(7))};
  // Rebuilt from the four parsed numbers, so the stored text has one form for later text
  // comparisons. An address that does not parse leaves the old one in place.
  if (auto address = IPutilities::parseIPAddress(piece(4))) {
    const auto& a = *address;
    TCPIPdest.ipAddr = QStringLiteral("%1.%2.%3.%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
  }
  platform = nameRules::cutPeerField(piece(8));
  version = nameRules::cutPeerField(piece(9));
  lastTimeSeenByMe = timeField(piece(10));
  flags = nameRules::cutPeerFlags(piece(11));
  // An empty data field leaves the present dictionary alone, while a filled one replaces it whole,
  // without merging.
  if (count >= 12 && !piece(12).isEmpty()) {
    const Dictionary read =
        stringUtilities::splitToDictionary(piece(12), QStringLiteral("="), QStringLiteral("|"));
    // The limit is the text's own length, so nothing is cut for being long.
    auto clean = [](const QString& t) { return nameRules::cutPeerField(t, t.size()); };
    data.emplace();
    for (qsizetype i = 0; i < read.Count(); ++i)
      data->set(clean(read.Key(i)), clean(read.ValueAt(i).toString()));
  }
  if (count >= 13) TCPIPdest.available = piece(13) == QLatin1String("1");
  if (count >= 14) lastTimeSeenByAnyone = timeField(piece(14));
  return true;
}

bool XJdestination::isAvailable() const {
  return TCPIPdest.available && !TCPIPdest.ipAddr.isEmpty() && lastTimeSeenByMe > 0;
}

bool XJdestination::isProvenServer() const {
  return answeredPing && destinationStuff::XJNhasNodeFlag(flags, u"s");
}

bool XJdestination::isProvenServerAt(const QString& address) const {
  // Compared as addTCPIP compares it: any other address text has already taken the proof away.
  return isProvenServer() && !address.isEmpty() && TCPIPdest.ipAddr == address;
}

void XJdestination::touch(double time) {
  lastTimeSeenByMe = time;
  lastTimeSeenByAnyone = time;
}

QString XJdestination::getData(const QString& key) const {
  return data ? data->lookup(key).toString() : QString();
}

void XJdestination::setData(const QString& key, const QString& value) {
  if (!data) data.emplace();
  data->set(key, value);
}

void XJdestination::clearData() { data.reset(); }

// Looks at the mark alone: a peer marked available but never heard from directly gives 1, while
// isAvailable() says false.
QString XJdestination::getStatus() const {
  return TCPIPdest.available ? QStringLiteral("1") : QStringLiteral("2");
}

void XJdestination::removeData(const QString& key) {
  if (data) data->Remove(key);
}

}  // namespace quillet
