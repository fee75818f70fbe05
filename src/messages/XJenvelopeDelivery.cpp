/*
 * Keeps a delivery state and a history text per name for one outgoing message, and turns it all
 * into text and back. The sending constructor fills the envelope fields and the state table; later
 * calls move states with setState and add lines with addDeliveryMessage. The state table leads:
 * reports and lists walk its keys, so a history without a state is not shown. History lines lose
 * TABs and marks as they are added, which splitDeliveryText relies on to find the fields again.
 */
#include "messages/XJenvelopeDelivery.h"

#include <map>
#include <optional>

#include "core/CRLFstuff.h"
#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/dateUtilities.h"
#include "core/hashStuff.h"
#include "core/listUtilities.h"
#include "core/logger.h"
#include "core/stringUtilities.h"
#include "messages/XJenvelopeStuff.h"
#include "messages/XJmessage.h"
#include "messages/XJmessengerStuff.h"

namespace quillet {

namespace {

const QString kCategory = QStringLiteral("XJenvelopeDelivery");
const QString kMark = QStringLiteral("%|%");

void logDelivery(int level, const QString& text) {
  if (auto* log = theApp().theLog) log->log(level, kCategory, text);
}

// A history line must not hold what the reader takes as a boundary: a TAB, or the mark that
// ends the envelope part. The mark is replaced until none is left ("%|%|%" holds two).
QString boundarySafe(QString line) {
  // One pass can leave a mark that shares a percent sign with the one just replaced: "%|%|%"
  // becomes "%/%|%" and only then "%/%/%".
  line.replace(u'\t', u' ');
  while (line.contains(kMark)) line.replace(kMark, QStringLiteral("%/%"));
  return line;
}

// Narrower than QChar::isDigit, which also takes the digits of other scripts.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The six parts of a delivery envelope text, found as the pattern
//   (.*)%\|%(.*)\t(.*)\t(.*)\t(-?[0-9]+)\t([0-9]+)
// would find them with "." matching line ends too and nothing anchored at the end: the last
// "%|%" that still leaves four TABs after it, the digits of the last two fields between the last
// such pair of TABs, and whatever follows the delay's digits ignored. Done by hand, in one pass,
// so that no text can make the search slow.
struct deliveryParts {
  QString envelope, returnDate, state, delivery, folderAfterSend, delay;
};

std::optional<deliveryParts> splitDeliveryText(const QString& text) {
  std::vector<qsizetype> tabs;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] == u'\t') tabs.push_back(i);
  // Whether a whole number, with an optional minus, fills the field after TAB k and a digit
  // follows the next TAB. An empty field or a lone "-" fails.
  auto folderAndDelay = [&](size_t k) {
    const qsizetype from = tabs[k] + 1, to = tabs[k + 1];
    qsizetype i = from;
    if (i < to && text[i] == u'-') ++i;
    if (i == to) return false;
    for (; i < to; ++i)
      if (!isDigit(text[i])) return false;
    return to + 1 < text.size() && isDigit(text[to + 1]);
  };
  if (tabs.size() < 4) return std::nullopt;
  // k is the TAB before folderAfterSend; k + 1 must exist for the delay and k - 2 for the TAB
  // after returnDate. With exactly four TABs only k = 2 fits; with more, the search steps back
  // over TABs in trailing text.
  size_t k = tabs.size() - 2;
  while (k >= 2 && !folderAndDelay(k)) --k;
  if (k < 2) return std::nullopt;
  const qsizetype firstTab = tabs[k - 2];
  // Otherwise the start position below would be negative, which lastIndexOf counts from the end of
  // the text.
  if (firstTab < kMark.size()) return std::nullopt;
  // Searching back from the TAB finds the mark written last, so a "%|%" in the subject stays in
  // the envelope part.
  const qsizetype mark = text.lastIndexOf(kMark, firstTab - kMark.size());
  if (mark < 0) return std::nullopt;
  qsizetype delayEnd = tabs[k + 1] + 1;
  while (delayEnd < text.size() && isDigit(text[delayEnd])) ++delayEnd;
  auto between = [&](qsizetype from, qsizetype to) { return text.mid(from, to - from); };
  return deliveryParts{text.left(mark),
                       between(mark + kMark.size(), firstTab),
                       between(firstTab + 1, tabs[k - 1]),
                       between(tabs[k - 1] + 1, tabs[k]),
                       between(tabs[k] + 1, tabs[k + 1]),
                       between(tabs[k + 1] + 1, delayEnd)};
}

}  // namespace

std::function<QString()> XJenvelopeDelivery::nowText = [] {
  return dateUtilities::dateToString(0, false);
};

XJenvelopeDelivery::XJenvelopeDelivery() {
  betaStuff::guarded([&] { initialize(); });
}

XJenvelopeDelivery::XJenvelopeDelivery(XJmessage& message, const QString& subject,
                                       const list& handTo, const list* named, double period) {
  betaStuff::guarded([&] {
    initialize();
    id = message.get(QStringLiteral("id")).toString();
    date = message.get(QStringLiteral("date")).toDouble();
    sentByMe = true;
    who = listUtilities::joinList(named, QStringLiteral(", "));
    folderID = XJenvelopeStuff::kFolderSending;
    // The time the period counts from. With date 3800000000 and period 259200 the return is
    // 3800259200; a delay until 3800000600 makes it 3800259800, while date stays.
    double base = date;
    const QString delayKey = QStringLiteral("Mdelay");
    if (message.defined(delayKey)) {
      delay = message.get(delayKey).toDouble();
      status = QStringLiteral("13");
      base = delay;
    } else {
      status = QStringLiteral("10");
    }
    // 0 says only that there are attachments, not how many.
    enclosures = message.hasAttachments() ? 0 : -1;
    this->subject = subject;
    iconIndex = XJenvelopeStuff::envelopeIconIndex(message);
    if (message.defined(QStringLiteral("priority")))
      setFlag(message.get(QStringLiteral("priority")).toString());
    returnDate = base + period;
    // A name handed in twice stays one entry. initialize must run before this, as it empties the
    // table.
    for (const variant& name : handTo.a) setState(name.toString(), kPending);
  });
}

void XJenvelopeDelivery::initialize() {
  delivery = aHash();
  state = aHash();
}

QString XJenvelopeDelivery::type() { return QStringLiteral("XJed"); }

// The line ends of the hash texts are escaped: a pending Bob becomes "Bob\ni0\n", each "\n" being
// a backslash and an n. The field order must match splitDeliveryText, which cuts by position.
std::optional<QString> XJenvelopeDelivery::trySerialize() {
  return betaStuff::guarded(betaStuff::failWith(std::nullopt), [&]() -> std::optional<QString> {
    const QString tab = QStringLiteral("\t");
    return envelopeText() + kMark + stringUtilities::doubleToString(returnDate) + tab +
           CRLFstuff::CRLFencoder(hashStuff::serializeHash(state)) + tab +
           CRLFstuff::CRLFencoder(hashStuff::serializeHash(delivery)) + tab +
           stringUtilities::integerToString(folderAfterSend) + tab +
           stringUtilities::doubleToString(delay);
  });
}

bool XJenvelopeDelivery::unserialize(const QString& text) {
  return betaStuff::guarded(betaStuff::failWith(false), [&] {
    // The text is cut before any field is touched, so a refused text leaves the object as it was.
    const auto parts = splitDeliveryText(text);
    if (!parts) {
      logDelivery(3, QStringLiteral("Unreadable delivery envelope: ") + logger::peerText(text));
      return false;
    }
    readEnvelopeText(parts->envelope);
    returnDate = stringUtilities::val(parts->returnDate);
    hashStuff::unserializeHash(state, CRLFstuff::CRLFdecoder(parts->state));
    hashStuff::unserializeHash(delivery, CRLFstuff::CRLFdecoder(parts->delivery));
    folderAfterSend = stringUtilities::toInt32(stringUtilities::val(parts->folderAfterSend));
    delay = stringUtilities::val(parts->delay);
    return true;
  });
}

void XJenvelopeDelivery::deliveredTo(const QString& name, const QString& text) {
  addDeliveryMessage(text, name);
  setState(name, kDelivered);
}

void XJenvelopeDelivery::deliveryFailed(const QString& name, const QString& reason) {
  // The reason stands behind both other placeholders, and addDeliveryMessage fills only the first
  // of each, so a "$1" or "$2" inside the reason stays as written.
  addDeliveryMessage(
      QStringLiteral("Delivery attempt to $1 failed on $2 ($3)").replace("$3", reason), name);
  // A delivered or aborted name keeps its state, and a name without one does not gain one.
  if (getState(name) == kInProgress) setState(name, kPending);
}

void XJenvelopeDelivery::addDeliveryMessage(const QString& text, const QString& name) {
  QString line = text;
  if (const qsizetype at = line.indexOf(QLatin1String("$1")); at >= 0) line.replace(at, 2, name);
  if (const qsizetype at = line.indexOf(QLatin1String("$2")); at >= 0)
    line.replace(at, 2, nowText());
  // Cleaned after the name and date are filled in, so a TAB in the name is covered too. The CR
  // that ends each added line keeps a mark from forming where two lines meet.
  const QString history = delivery.get(name).toString() + boundarySafe(line);
  delivery.set(name, history + u'\r');
  logDelivery(6, logger::peerText(history));
}

void XJenvelopeDelivery::setState(const QString& name, int32_t value) { state.set(name, value); }

// -1 keeps an unknown name apart from kPending, which is 0.
int32_t XJenvelopeDelivery::getState(const QString& name) {
  return state.defined(name) ? state.get(name).toInt() : -1;
}

bool XJenvelopeDelivery::isMessagePending(const QString& name) {
  return getState(name) == kPending;
}

bool XJenvelopeDelivery::isMessageNotDelvered() {
  // The fallback is true, so a failed walk does not pass for a finished message. Aborted names
  // count as finished.
  return betaStuff::guarded(betaStuff::failWith(true), [&] {
    for (int32_t i = 0; i < state.len(); ++i) {
      const int32_t s = state.nthValue(i).toInt();
      if (s == kPending || s == kInProgress) return true;
    }
    return false;
  });
}

QString XJenvelopeDelivery::getDeliveryStatusAsString() {
  QString report;
  std::map<int32_t, QStringList> groups;
  for (int32_t i = 0; i < state.len(); ++i) {
    const QString name = state.nthKey(i);
    if (delivery.defined(name)) report += delivery.get(name).toString();
    groups[state.get(name).toInt()].append(name);
  }
  // The order here sets the order of the closing lines; names whose state has no label are left
  // out of them.
  static const std::pair<int32_t, const char*> labels[] = {
      {kDelivered, "Message delivered to: "},
      {kPending, "Delivery pending to: "},
      {kAborted, "Delivery aborted to: "},
      {kInProgress, "Message in progress to: "}};
  for (const auto& [value, label] : labels)
    if (auto group = groups.find(value); group != groups.end())
      report += QLatin1String(label) + group->second.join(QStringLiteral("; ")) + u'\r';
  report.chop(1);
  return report;
}

void XJenvelopeDelivery::deliveryAbort(const QString& reason) {
  betaStuff::guarded([&] {
    const QString text = QStringLiteral("Delivery to $1 aborted on $2 ($3)").replace("$3", reason);
    // Only keys already present are set, so the walk's length holds. An aborted name is not
    // skipped: a second abort adds another line.
    for (int32_t i = 0; i < state.len(); ++i) {
      const QString name = state.nthKey(i);
      if (state.get(name).toInt() == kDelivered) continue;
      addDeliveryMessage(text, name);
      setState(name, kAborted);
    }
  });
}

// Wider than getUndeliveredList: names in progress and aborted names are included, not just
// pending ones.
QString XJenvelopeDelivery::getUndeliveredListAsString() {
  QStringList names;
  for (int32_t i = 0; i < state.len(); ++i)
    if (state.nthValue(i).toInt() != kDelivered) names.append(state.nthKey(i));
  return names.join(QStringLiteral(", "));
}

list XJenvelopeDelivery::getUndeliveredList() {
  list names;
  for (int32_t i = 0; i < state.len(); ++i)
    if (state.nthValue(i).toInt() == kPending) names.append(state.nthKey(i));
  return names;
}

// The history stays in delivery, but the name leaves the reports and lists.
void XJenvelopeDelivery::clearState(const QString& name) { state.delete_(name); }

void XJenvelopeDelivery::clearInProgress() {
  // Writes no history line, unlike deliveryFailed, which makes the same change for one name.
  for (int32_t i = 0; i < state.len(); ++i)
    if (state.nthValue(i).toInt() == kInProgress) state.set(state.nthKey(i), kPending);
}

bool XJenvelopeDelivery::isMessageInProgress() {
  for (int32_t i = 0; i < state.len(); ++i)
    if (state.nthValue(i).toInt() == kInProgress) return true;
  return false;
}

void XJenvelopeDelivery::setReturnDate(double when) {
  betaStuff::guarded([&] { returnDate = when; });
}

}  // namespace quillet
