#pragma once
// The message record: the one record that travels between peers and lies in the message store.
// A dictionary of keys to values that also remembers the order in which keys were first set,
// because that order is the order of the wire and storage forms, and receivers read the first
// four pairs ("plat", "vers", "fromFlags", "from") by position.
//
// Values are the usual ones; two keys hold records: "encsCat" the attachments catalog (an
// attachmentsCatalog, made from its text by the factory registered for the tag
// "attachmentsCatalog", which is the networking objects factory's) and "encs" the bundle file (a
// fileItem). A message has attachments only when it holds both.
//
// Two text forms (XJmessageEncoding.cpp):
//   wire     key CR LF value CR LF per pair, the bundle as the counted block "encs.<n>" CR LF and
//            n raw bytes, then "." CR LF. Parsed by XJmessageWireReader.
//   storage  the same, but the bundle pair is "encs" CR LF <absolute path> CR LF.
// Pair forms: "plat", "vers", "fromFlags", "from" and "type" as their text unchanged; "date" as
// whole seconds (doubleToString); "encsCat" as the catalog's serialize(); every other key as its
// typed line (SerializableStuff). A value without a typed line (nil, a fileItem) is left out.
//
// Records are shared by std::shared_ptr. Everything runs on the event-loop thread.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/Serializable.h"
#include "core/aHash.h"
#include "core/list.h"
#include "messages/attachmentsCatalog.h"
#include "messages/fileItem.h"

namespace quillet {

struct storedMessageBytes;
class textSource;

// Who sends a message made here: the sending node's platform text, version, flags ("s" marks a
// server peer) and user name. The node fills one from its own fields.
struct messageOrigin {
  QString platform = QStringLiteral("linux");
  QString version;
  QString flags;
  QString name;
};

// What a peer's message says of this copy's user, as its node read it from "to" and "forward"
// (XJnode::addressingOf): kept with the message so that names a peer sends are read once, however
// many steps of its handling ask.
struct ownAddressing {
  QString handedTo;           // the name of ours a "forward" key gives, under which we pass it on
  QString handedNames;        // the names that key hands us (joined by ";")
  QString recipient;          // the name of ours "to" gives
  QString readAs;             // our name when it was read: a rename reads it again
  bool tooManyNames = false;  // "to" or "forward" names more users than an office holds
};

// A packed attachment bundle and its catalog, as XJattacher::bundleAttachments makes them; not
// stored by itself (the message stores the two parts).
class XJattachments {
 public:
  XJattachments(std::shared_ptr<fileItem> bundle, std::shared_ptr<attachmentsCatalog> catalog)
      : bundle(std::move(bundle)), catalog(std::move(catalog)) {}

  std::shared_ptr<fileItem> bundle;
  std::shared_ptr<attachmentsCatalog> catalog;
};

// One piece of an encoded message: bytes, or the content of a file that the sender streams.
struct encodedChunk {
  QByteArray text;                 // a text chunk: one or more whole lines
  std::shared_ptr<fileItem> file;  // a file chunk: set
  int64_t fileLength = 0;          // a file chunk: the bytes announced in its counted line

  bool isFile() const { return file != nullptr; }
};

// Texts are never adjacent (a text added after a text joins it); a file chunk always follows the
// text that ends with its counted line; the last chunk is a text ending with "." CR LF.
using encodedChunkList = std::vector<encodedChunk>;

// A text kept in the store's file instead of memory: a message read back from the store without
// its long text (ZQfHash::getMHead) still has it there. Its bytes in the file, escaped twice, and
// what goes before it (a return's notice). The descriptor keeps what the file held when the
// message was read, whatever the store does with the key afterwards.
struct storedText {
  std::shared_ptr<const storedMessageBytes> file;
  qint64 begin = 0;
  qint64 end = 0;
  QString before;
};

// Other long values kept in the store's file instead of memory: each one's line there (its kind
// letter and text, escaped once more), by key.
struct storedValues {
  struct line {
    QString key;
    qint64 begin = 0;
    qint64 end = 0;
  };
  std::shared_ptr<const storedMessageBytes> file;
  std::vector<line> lines;
};

class XJmessage : public aHash, public Serializable {
 public:
  // An empty record (the factory's for the tag "XJme", and clone's).
  XJmessage();
  // A new message of node-level `type` ("msg", "ping", "bye", "delname") from `origin`, dated
  // now or at `date` (total seconds). Sets "plat", "vers", "fromFlags", "from", "type" and
  // "date" in this order, then "to" only when `to` is not empty.
  XJmessage(const QString& type, const messageOrigin& origin, const QString& to);
  XJmessage(const QString& type, const messageOrigin& origin, const QString& to, double date);

  // --- the dictionary --------------------------------------------------------------------
  // A key set for the first time goes to the end of `order`; setting it again keeps its place.
  void set(const QString& key, const variant& value) override;
  // Takes the key out of `order` and the table.
  void delete_(const QString& key) override;
  // Empties the table and `order` alike, so that keys set afterwards are not listed twice.
  void clear() override;
  void init() override;
  // Another XJmessage with every pair (values shared), in the table's order, with its own order.
  std::unique_ptr<aHash> clone() override;
  std::shared_ptr<XJmessage> cloneMessage();
  // A copy for another holder (our own user beside the copy passed on, or beside the one sent
  // to others): cloneMessage's, with each bundle ("encs", "encsMac") under a name of its own in
  // the attachments folder (attachmentsStuff::shareBundle), so that nothing done to one copy's
  // files (shown, saved, deleted, delivered, dropped as a repeat) takes the other's. A bundle
  // whose file is already gone stays named as it is: neither copy has it. Null, with the reason
  // in `why` and nothing made, when a bundle could not be given its own name (a full disk).
  std::shared_ptr<XJmessage> copyWithOwnBundles(QString& why);
  // Starts over empty: the table, `order` and the encoding.
  void initialize();

  // --- Serializable (tag "XJme") ----------------------------------------------------------
  // The storage form, ending with "." CR LF; the empty text when it cannot be made.
  QString serialize() override;
  // The storage form; nothing when it cannot be made (a value that cannot be written, or an
  // error, reported), so that no store takes a part of the message for the whole.
  std::optional<QString> trySerialize() override;
  // Reads the storage form; every text is accepted (a pair that cannot be read is dropped).
  bool unserialize(const QString& text) override;
  QString type() override { return QStringLiteral("XJme"); }

  // --- encoding ----------------------------------------------------------------------------
  // A new chunk list of the whole record, kept in `encodedMessage` and returned: the wire form,
  // or with `pathsOnly` the storage form. `platform` is the receiver's and changes nothing.
  // Keys that cannot be carried (holding ".", CR or LF) are left out and logged. Null, with the
  // reason in `lastEncodeError`, when the bundle is too large to count (2 GiB or more) or a
  // value's text could not be made.
  std::shared_ptr<encodedChunkList> buildEncodedMessage(const QString& platform, bool pathsOnly);
  void addPair(const QString& key, const QString& value);
  void addPair(const QString& key, const std::shared_ptr<fileItem>& file);
  void addFileToMessage(const std::shared_ptr<fileItem>& file);
  void addStringToMessage(const QString& text);
  void addBytesToMessage(const QByteArray& bytes);
  // The value lines of the wire form as a receiver counts them against its limits (the bundle
  // aside): the longest and all of them, in bytes; and its pairs and longest key line, which a
  // receiver bounds too. Counted without making them.
  struct wireSizes {
    int64_t largest = 0;
    int64_t all = 0;
    int64_t text = 0;  // the "text" line's
    int64_t longestKey = 0;
    int32_t pairs = 0;
  };
  wireSizes wireValueSizes();
  // How a pair of `key` goes on the wire (buildEncodedMessage): its value as the storage form
  // holds it, a typed value, a bundle as its counted block, or not at all.
  enum class wireForm { asStored, typed, bundle, notCarried };
  static wireForm wireFormOf(const QString& key);
  // Why no send of the message can succeed as it is (its bundle is not all there, or too large
  // to count); empty when it can go.
  QString whyUnsendable();
  void closeMessage();

  // Stores one pair read from the storage form (or one the wire reader passes on): the plain
  // keys and "date" as text, "encsCat" as a catalog, "encs" as the bundle of that name in the
  // attachments folder, any other key through its typed line (dropped when that cannot be read).
  void decodeAndSet(const QString& key, const QString& value);

  // --- attachments -------------------------------------------------------------------------
  // Sets "encsCat" to the catalog and, when the bundle file exists, "encs" to it. `flag` is
  // not used.
  void setAttachments(const XJattachments* attachments, bool flag = false);
  // True when the message holds a bundle file under "encs" and a catalog under "encsCat".
  bool hasAttachments();
  // Deletes the bundle files under "encs" and "encsMac" with their unpacked folders; the keys
  // stay.
  void deleteAttachments();
  // Why the bundle under "encs" is not all there: its file is gone or shorter than what its
  // catalog ("encsCat") places in it (attachmentsStuff::leastBundleLength). Empty when it is,
  // and for a message without a bundle or a catalog.
  QString bundleDamage();
  // The paths of the bundle files under "encs" and "encsMac", whether or not they exist.
  QStringList bundlePaths();
  // Deletes one bundle and its unpacked folder, inside the attachments folder only; the empty
  // text on success.
  QString deleteAttachmentsBundle(const fileItem& bundle);

  // Gives "text" the character encoding that "encoding" names, when it arrived as raw bytes
  // (`receivedTextBytes`, set by the wire reader); text already read is left alone.
  void setMesssageTextEncoding();

  // --- a text of any length -----------------------------------------------------------------
  // Whether "text" is kept in the store's file (textInStore) rather than in the message.
  bool textIsStored() const { return textInStore != nullptr; }
  // The whole text, a piece at a time, wherever it is kept.
  std::unique_ptr<textSource> textReader() const;
  // At most the first `most` characters of the text.
  QString textStart(qsizetype most) const;
  // Puts `front` before the text, wherever it is kept.
  void prependText(const QString& front);
  // The message with every value in memory: this one when it has them, else a copy that read
  // the ones kept in the store's file (null when that failed). For what must have it whole: a
  // message handed to our own user, whose values are within what a peer may send.
  static std::shared_ptr<XJmessage> withWholeText(std::shared_ptr<XJmessage> message);

  // --- recipients --------------------------------------------------------------------------
  // "to" as text; empty when missing.
  QString getTo();
  // Appends the names of "to" to `to`, `cc` or `bcc` by "ccDestNames" and "bccDestNames", each
  // preceded by ";", then drops the first character of each.
  void fillDestNameStrings(QString& to, QString& cc, QString& bcc);
  // Appends the plain recipients (in neither "ccDestNames" nor "bccDestNames") to `toList`;
  // replaces `ccList` by the names of "ccDestNames" when that key is there. An empty "to" has
  // no names; an empty field between two ";" is a name.
  void getToCCDestNames(list& toList, list& ccList);

  // --- where bundles live --------------------------------------------------------------------
  // The node's attachments folder: stored bundle paths are found there by their digits, and only
  // bundles there are ever deleted. The application sets it at start-up; empty until then.
  static void setAttachmentsFolder(const QString& folder);
  static QString attachmentsFolder();

  list order;  // every key once, in the order `set` first added it
  std::shared_ptr<encodedChunkList> encodedMessage;  // the last encoding; null when there is none
  int64_t encodedMessageSize = 0;                    // its length in bytes, files included
  QString lastEncodeError;  // why the last buildEncodedMessage returned null
  // The bytes of the typed "text" line as they arrived, before any encoding was applied; set by
  // the wire reader and consumed by setMesssageTextEncoding.
  std::optional<QByteArray> receivedTextBytes;
  // Whether the message reached this peer over an enciphered exchange (only a peer that knows
  // the pass phrase can make one). Set by the receiving connection; never stored, sent or
  // copied, so a message made or read back here is never taken as enciphered.
  bool arrivedEnciphered = false;
  // The address of the peer whose connection brought it; set by the receiving connection like
  // arrivedEnciphered, and empty for a message made or read back here.
  QString arrivedFrom;
  // What its node read of it about our user; dropped whenever "to" or "forward" changes. Never
  // stored, sent or copied.
  std::optional<ownAddressing> addressing;
  // Where its text is kept when it is not in the message; dropped when "text" is set or deleted.
  // Copied with the message. A message that has it cannot be serialized (the text would be
  // left out): the message store writes it from the file (ZQfHash::trySet).
  std::shared_ptr<const storedText> textInStore;
  // The same for other values a head leaves in the file (storedMessageFile::valueLeftOut): a key
  // set or deleted is dropped from it.
  std::shared_ptr<const storedValues> valuesInStore;
  // Whether any value is kept in the store's file rather than in the message.
  bool valuesAreStored() const { return textInStore || valuesInStore; }
  // While the message store makes the line of a message around the values it writes in their
  // places (ZQfHash), a mark stands for each of them: here, each mark and the bytes its value's
  // line takes in the file, which the storage form's tally counts instead of the mark's. Never
  // stored, sent or copied.
  QHash<QString, qint64> markedValueBytes;

 protected:
  void decodeAndSetAttachmentsCatalog(const QString& key, const QString& value);
  void decodeAndSetAttachments(const QString& key, const QString& value);

 private:
  // Drops `key` from valuesInStore: the message's own value takes its place.
  void dropStoredValue(const QString& key);
  void appendFileChunk(const std::shared_ptr<fileItem>& file, int64_t length);
};

}  // namespace quillet
