/*
 * Keeps a message's keys in the order they were first set, and keeps what is derived from them in
 * step: each change through set or delete_ drops the addressing read from "to" and "forward", and
 * the references to values still lying in the store's file. Text is read through textReader
 * wherever it lies, and withWholeText turns a message with stored values into one held in memory.
 * Bundles are shared, checked and deleted by path within one attachments folder. That folder must
 * be set before stored messages are read, or their bundle paths cannot be resolved.
 */
#include "messages/XJmessage.h"

#include <fcntl.h>

#include <QCoreApplication>
#include <QDir>
#include <algorithm>

#include "core/CRLFstuff.h"
#include "core/SerializableStuff.h"
#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/dateUtilities.h"
#include "core/hashStuff.h"
#include "core/listUtilities.h"
#include "core/logger.h"
#include "core/pathStuff.h"
#include "core/textSource.h"
#include "messages/attachmentsStuff.h"
#include "messages/bundleRemoval.h"
#include "messages/storedTextSource.h"
#include "messages/storedWireSource.h"
#include "messages/textEncodings.h"

namespace quillet {

namespace {

// Returned by reference so that the setter can assign through it; as a local static it is built on
// first use, whatever the order of static initialization.
QString& attachmentsFolderSetting() {
  static QString folder;
  return folder;
}

// Whether `key` is one the node reads our user's names from (ownAddressing). Keys compare
// letter case aside.
bool namesOurs(const QString& key) {
  return key.compare(QLatin1String("to"), Qt::CaseInsensitive) == 0 ||
         key.compare(QLatin1String("forward"), Qt::CaseInsensitive) == 0;
}

bool isTextKey(const QString& key) {
  return key.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0;
}

list namesOf(XJmessage& message, const QString& key) {
  return message.defined(key) ? listUtilities::splitList(message.get(key).toString(), ";") : list();
}

}  // namespace

XJmessage::XJmessage() {
  betaStuff::guarded([&] { initialize(); });
}

XJmessage::XJmessage(const QString& type, const messageOrigin& origin, const QString& to)
    : XJmessage(type, origin, to, dateUtilities::nowTotalSeconds()) {}

XJmessage::XJmessage(const QString& type, const messageOrigin& origin, const QString& to,
                     double date) {
  betaStuff::guarded([&] {
    // Must come first: the order list has to be empty for "plat" to take the first place. In a
    // constructor the virtual set below is this class's own, not an override in a derived class.
    initialize();
    set(QStringLiteral("plat"), origin.platform);
    set(QStringLiteral("vers"), origin.version);
    set(QStringLiteral("fromFlags"), origin.flags);
    set(QStringLiteral("from"), origin.name);
    set(QStringLiteral("type"), type);
    set(QStringLiteral("date"), date);
    if (!to.isEmpty()) set(QStringLiteral("to"), to);
  });
}

void XJmessage::set(const QString& key, const variant& value) {
  betaStuff::guarded([&] {
    // Asked before the value goes into the table, since afterwards the key would always be defined
    // and never reach the order list.
    if (!aHash::defined(key)) order.append(key);
    if (namesOurs(key)) addressing.reset();
    if (isTextKey(key)) textInStore.reset();
    // A value set here replaces the one in the store's file; a reference left behind would let
    // withWholeText put the old value back over it.
    dropStoredValue(key);
    aHash::set(key, value);
  });
}

void XJmessage::delete_(const QString& key) {
  betaStuff::guarded([&] {
    listUtilities::removeFromStringList(key, order);
    if (namesOurs(key)) addressing.reset();
    if (isTextKey(key)) textInStore.reset();
    dropStoredValue(key);
    aHash::delete_(key);
  });
}

void XJmessage::clear() {
  aHash::clear();
  order.clear();
  addressing.reset();
  textInStore.reset();
  valuesInStore.reset();
}

void XJmessage::init() {
  aHash::init();
  order.clear();
  addressing.reset();
  textInStore.reset();
  valuesInStore.reset();
}

std::unique_ptr<aHash> XJmessage::clone() {
  auto copy = std::make_unique<XJmessage>();
  hashStuff::copyHash(*this, *copy);
  return copy;
}

std::shared_ptr<XJmessage> XJmessage::cloneMessage() {
  auto copy = std::make_shared<XJmessage>();
  hashStuff::copyHash(*this, *copy);
  // Assigned after the pairs, because set drops the reference of a key it is given. Both copies
  // point at the same constant records, which is why prependText and dropStoredValue replace a
  // record instead of changing it.
  copy->textInStore = textInStore;
  copy->valuesInStore = valuesInStore;
  return copy;
}

std::shared_ptr<XJmessage> XJmessage::copyWithOwnBundles(QString& why) {
  auto copy = cloneMessage();
  QStringList made;
  for (const QString& key : {QStringLiteral("encs"), QStringLiteral("encsMac")}) {
    auto bundle = get(key).as<fileItem>();
    // The copy already names this bundle through cloneMessage, so skipping it leaves the old path
    // in both.
    if (!bundle || !bundle->exists()) continue;
    const QString own = attachmentsStuff::shareBundle(bundle->path, attachmentsFolder(), why);
    // All or nothing: if "encs" got its own name and "encsMac" then fails, the new "encs" file is
    // deleted again. Only paths in `made` are touched, never the original's bundles.
    if (own.isEmpty()) {
      for (const QString& path : std::as_const(made)) deleteAttachmentsBundle(fileItem(path));
      return nullptr;
    }
    made << own;
    copy->set(key, std::make_shared<fileItem>(own));
  }
  return copy;
}

void XJmessage::initialize() {
  // Covers the table, the order and the store references; the lines below drop what belongs to an
  // encoding or to text not yet decoded.
  init();
  encodedMessage.reset();
  encodedMessageSize = 0;
  receivedTextBytes.reset();
}

void XJmessage::setAttachments(const XJattachments* attachments, bool /*flag*/) {
  if (!attachments || !attachments->bundle) return;
  set(QStringLiteral("encsCat"), attachments->catalog);
  // With the file gone only the catalog is set, and without an "encs" hasAttachments answers no.
  if (attachments->bundle->exists()) set(QStringLiteral("encs"), attachments->bundle);
}

bool XJmessage::hasAttachments() {
  const variant catalog = get(QStringLiteral("encsCat"));
  // Any object that is not a file passes for a catalog here, whereas bundleDamage asks for an
  // attachmentsCatalog.
  return get(QStringLiteral("encs")).as<fileItem>() && catalog.isObject() &&
         !catalog.as<fileItem>();
}

void XJmessage::deleteAttachments() {
  for (const QString& path : bundlePaths()) deleteAttachmentsBundle(fileItem(path));
}

// If the catalog places 100 bytes, a file of 100 or more gives the empty text, one of 60 is
// reported as cut short, and a missing one as gone.
QString XJmessage::bundleDamage() {
  auto bundle = get(QStringLiteral("encs")).as<fileItem>();
  auto catalog = get(QStringLiteral("encsCat")).as<attachmentsCatalog>();
  // A missing file counts as empty: what a catalog places nothing in loses nothing by it.
  if (!bundle || !catalog || bundle->length() >= attachmentsStuff::leastBundleLength(*catalog))
    return QString();
  return bundle->exists()
             ? QStringLiteral("the attachments are not all there: their file is cut short")
             : QStringLiteral("the attachments are not all there: their file is gone");
}

QStringList XJmessage::bundlePaths() {
  QStringList paths;
  for (const QString& key : {QStringLiteral("encs"), QStringLiteral("encsMac")})
    if (auto bundle = get(key).as<fileItem>()) paths << bundle->path;
  return paths;
}

QString XJmessage::deleteAttachmentsBundle(const fileItem& bundle) {
  const QString error = bundleRemoval::deleteBundle(bundle.path, attachmentsFolder());
  if (!error.isEmpty())
    if (auto* log = theApp().theLog)
      log->log(3, QStringLiteral("XJmessage"),
               QStringLiteral("Unable to delete attachments: ") + logger::peerText(error));
  return error;
}

void XJmessage::setMesssageTextEncoding() {
  if (!receivedTextBytes) return;
  const QByteArray bytes = std::move(*receivedTextBytes);
  // Moving the bytes out leaves the optional engaged, so it is reset by hand. This happens before
  // the checks below, so a second call finds nothing whatever the first one did.
  receivedTextBytes.reset();
  const QString textKey = QStringLiteral("text");
  const QString encodingKey = QStringLiteral("encoding");
  if (!defined(textKey) || !defined(encodingKey)) return;
  variant text;
  // The bytes are a whole typed line, kind letter included, so the decoded text is parsed as one;
  // if that fails, "text" keeps its present value.
  if (SerializableStuff::typedStringToVariant(
          textEncodings::decode(bytes, get(encodingKey).toInt()), text))
    set(textKey, text);
}

QString XJmessage::getTo() {
  const QString key = QStringLiteral("to");
  return defined(key) ? get(key).toString() : QString();
}

void XJmessage::fillDestNameStrings(QString& to, QString& cc, QString& bcc) {
  const list toNames = namesOf(*this, QStringLiteral("to"));
  const list ccNames = namesOf(*this, QStringLiteral("ccDestNames"));
  const list bccNames = namesOf(*this, QStringLiteral("bccDestNames"));
  // With "to" as "A;B;C", "ccDestNames" as "B" and "bccDestNames" as "C", the targets gain ";A",
  // ";B" and ";C". A name in both lists goes to `cc`, which is tested first.
  for (const variant& item : toNames.a) {
    const QString name = item.toString();
    QString& target = listUtilities::inStringList(name, ccNames)    ? cc
                      : listUtilities::inStringList(name, bccNames) ? bcc
                                                                    : to;
    target += u';' + name;
  }
  // Takes off the leading ";" of a string that came in empty; one that got no name stays empty.
  to.remove(0, 1);
  cc.remove(0, 1);
  bcc.remove(0, 1);
}

void XJmessage::getToCCDestNames(list& toList, list& ccList) {
  const QString all = getTo();
  // Used only to leave names out: a blind recipient among the names of "to" is not reported in
  // `toList`.
  const list bccNames = namesOf(*this, QStringLiteral("bccDestNames"));
  if (defined(QStringLiteral("ccDestNames")))
    ccList = namesOf(*this, QStringLiteral("ccDestNames"));
  // Splitting an empty text would give one empty name, which would then be listed as a recipient.
  if (all.isEmpty()) return;
  for (const QString& name : all.split(u';'))
    if (!listUtilities::inStringList(name, bccNames) && !listUtilities::inStringList(name, ccList))
      toList.append(name);
}

std::unique_ptr<textSource> XJmessage::textReader() const {
  // The const_cast is there because get is not a const method.
  if (!textInStore)
    return std::make_unique<stringSource>(
        const_cast<XJmessage*>(this)->get(QStringLiteral("text")).toString());
  const storedText& kept = *textInStore;
  auto joined = std::make_unique<joinedSource>();
  if (!kept.before.isEmpty()) joined->add(kept.before);
  // A descriptor of the reader's own: it closes it when it is done.
  const int fd = kept.file ? ::fcntl(kept.file->fd.get(), F_DUPFD_CLOEXEC, 0) : -1;
  // Without a descriptor the source still gets a range of one byte, 0 to 1, so there is something
  // to read that descriptor -1 cannot deliver, unlike an empty range, which would look like an
  // empty text.
  if (fd >= 0)
    joined->add(std::make_unique<storedTextSource>(fd, kept.begin, kept.end, kept.file->id));
  else
    joined->add(
        std::make_unique<storedTextSource>(-1, 0, 1, kept.file ? kept.file->id : QString()));
  return joined;
}

QString XJmessage::textStart(qsizetype most) const {
  if (!textInStore)
    return const_cast<XJmessage*>(this)->get(QStringLiteral("text")).toString().left(most);
  auto reader = textReader();
  QString start;
  while (start.size() < most) {
    // Asks for at least two units, as a character outside the BMP needs a pair. With 126 of 127
    // units read it asks for 2, and the last line cuts the surplus.
    const QString piece = reader->next(std::max<qsizetype>(most - start.size(), 2));
    if (piece.isEmpty()) break;
    start += piece;
  }
  return start.left(most);
}

void XJmessage::prependText(const QString& front) {
  if (!textInStore) {
    set(QStringLiteral("text"), front + get(QStringLiteral("text")).toString());
    return;
  }
  // Copies of the message may share this record, so the notice goes into a new one. A later front
  // lands before an earlier one: "B" and then "A" give "AB" ahead of the stored text.
  auto kept = std::make_shared<storedText>(*textInStore);
  kept->before = front + kept->before;
  textInStore = std::move(kept);
}

void XJmessage::dropStoredValue(const QString& key) {
  if (!valuesInStore) return;
  const auto same = [&](const storedValues::line& l) {
    return l.key.compare(key, Qt::CaseInsensitive) == 0;
  };
  const auto& lines = valuesInStore->lines;
  // Leaves the shared record alone when the key is not in it, which spares a copy on each ordinary
  // set.
  if (std::none_of(lines.begin(), lines.end(), same)) return;
  auto kept = std::make_shared<storedValues>(*valuesInStore);
  std::erase_if(kept->lines, same);
  // An empty record would still make valuesAreStored true, and withWholeText would copy the
  // message for nothing.
  if (kept->lines.empty())
    valuesInStore.reset();
  else
    valuesInStore = std::move(kept);
}

std::shared_ptr<XJmessage> XJmessage::withWholeText(std::shared_ptr<XJmessage> message) {
  // With nothing stored the caller gets the very same object back, not a copy, and null gives
  // null.
  if (!message || !message->valuesAreStored()) return message;
  auto copy = message->cloneMessage();
  if (const auto values = message->valuesInStore) {
    // `values` keeps the lines alive while the copy lets go of its reference; each value decoded
    // below then goes into the table as the copy's own.
    copy->valuesInStore.reset();
    for (const storedValues::line& l : values->lines) {
      QByteArray bytes(l.end - l.begin, Qt::Uninitialized);
      // A short read counts as a failure like an error does, and the half-filled copy is dropped
      // with the return of null.
      if (!values->file ||
          values->file->fd.readFullAt(bytes.data(), bytes.size(), l.begin) != bytes.size()) {
        if (auto* log = theApp().theLog)
          log->log(3, QStringLiteral("XJmessage"),
                   QStringLiteral("could not read the value of %1 from the store")
                       .arg(logger::peerText(l.key)));
        return nullptr;
      }
      // The line of the storage form, as the file holds it escaped once more.
      copy->decodeAndSet(l.key, CRLFstuff::CRLFdecoder(QString::fromUtf8(bytes)));
    }
  }
  if (!message->textInStore) return copy;
  auto reader = message->textReader();
  QString text;
  for (QString piece; !(piece = reader->next(qsizetype{1} << 20)).isEmpty();) text += piece;
  // An empty piece ends the loop both at the end of the text and on an error, so only this check
  // tells a whole text from a cut one.
  if (!reader->failure().isEmpty()) {
    if (auto* log = theApp().theLog) log->log(3, QStringLiteral("XJmessage"), reader->failure());
    return nullptr;
  }
  // Going through set also drops the copy's textInStore, which leaves it with no value in the
  // store's file.
  copy->set(QStringLiteral("text"), text);
  return copy;
}

void XJmessage::setAttachmentsFolder(const QString& folder) { attachmentsFolderSetting() = folder; }

QString XJmessage::attachmentsFolder() { return attachmentsFolderSetting(); }

void XJmessage::decodeAndSetAttachmentsCatalog(const QString& key, const QString& value) {
  auto catalog = SerializableStuff::NewSerializableObject(QStringLiteral("attachmentsCatalog"));
  // The key stays unset when no factory makes the object or when its text cannot be read.
  if (catalog && catalog->unserialize(value)) set(key, catalog);
}

void XJmessage::decodeAndSetAttachments(const QString& key, const QString& value) {
  // Bundles are named by digits alone, so a stored message finds its bundle in the current
  // attachments folder by the digits at the end of the stored path, wherever that path pointed.
  qsizetype start = value.size();
  while (start > 0 && value[start - 1] >= u'0' && value[start - 1] <= u'9') --start;
  // "/old/place/42" gives "42", looked up as 42 in the current folder; a path that does not end in
  // a digit gives the empty text and takes the placeholder below.
  const QString digits = value.mid(start);
  const QString folder = attachmentsFolder();
  QString path;
  if (!digits.isEmpty() && !folder.isEmpty()) path = pathStuff::childPath(folder, digits);
  // Reached without digits, without a folder set, or when childPath gives no path.
  if (path.isEmpty()) {
    // A file that is not expected to exist: the message keeps a bundle key, but no bundle.
    const QString home =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    path = QDir(home).filePath(QStringLiteral("__x"));
  }
  set(key, std::make_shared<fileItem>(path));
}

}  // namespace quillet
