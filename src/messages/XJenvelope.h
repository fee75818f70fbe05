#pragma once
// The envelope: the short record kept beside every stored message, which the message list and
// the archive show. Shared by std::shared_ptr between the envelope store and the windows; the
// owner stores it again after a change.
//
// Envelope text (serialize), nine typed lines (SerializableStuff), each ending in CR LF:
//   id (s), date (f), folderID (i), subject (s), who (s), status (s), sentByMe (b),
//   enclosures (i), flags (s)
// then, only when the envelope has an icon, its icon text (1536 hexadecimal characters) with no
// line end. Stored as an object line with the tag "XJen"; a delivery envelope's text begins
// with it.
#include <QString>
#include <cstdint>
#include <optional>

#include "core/Serializable.h"

namespace quillet {

class XJmessage;

class XJenvelope : public Serializable {
 public:
  // The subject that marks control mail between peers.
  static const QString kControlSubject;  // "< control message >"

  // An empty envelope, for the factory of the tag "XJen" before unserialize.
  XJenvelope() = default;
  // Sets the six values and status "0"; enclosures, flags and iconIndex stay as they are.
  XJenvelope(const QString& id, const QString& who, double date, const QString& subject,
             int32_t folderID, bool sentByMe);
  // The envelope of `message`: `who` the recipients ("to") when sent by the user, else the
  // sender ("orig"); the date its "Mdelay" when delayed, else its "date"; the number of catalog
  // entries when it has attachments, else -1; its icon; a flag for its "priority".
  XJenvelope(XJmessage& message, const QString& subject, int32_t folderID, bool sentByMe);

  QString type() override;
  // The envelope text (trySerialize's); the empty text when it cannot be made.
  QString serialize() override;
  std::optional<QString> trySerialize() override;
  // Reads an envelope text; a ninth line that is a boolean true gives flags "t". Always true.
  bool unserialize(const QString& text) override;

  bool isInternalMessage() const;
  // Whether `flag` occurs in `flags`, without regard to case.
  bool hasFlag(const QString& flag) const;
  // Appends `flag` to `flags` unless it occurs already.
  void setFlag(const QString& flag);

  QString who;              // the other party: the sender, or for the user's own the recipients
  bool sentByMe = false;    // the user's own outgoing message
  QString subject;          // "< control message >" for control mail
  double date = 0;          // total seconds; for a delayed message its delivery time
  int32_t folderID = 0;     // All 0, In 1, Sending 2, Trash 3, or a user folder
  QString id;               // the message identifier: the key in both stores
  int32_t enclosures = -1;  // -1: no attachments; otherwise the catalog's entry count
  QString status;           // the status code ("0" unread ... "13" delayed)
  QString flags;            // flag texts run together
  int32_t iconIndex = -1;   // index in XJMpictureList; -1: no icon of its own

 protected:
  // The envelope text, for this class and the delivery envelope.
  QString envelopeText();
  bool readEnvelopeText(const QString& text);
};

}  // namespace quillet
