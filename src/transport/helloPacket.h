#pragma once
// The short text by which a peer describes itself: the answer to a "ping", the body of the UDP
// "hello" and "bye" datagrams and the TXT record of the DNS-SD service. Four lines, each ended
// by CR LF: name, platform, version, node flags. No escaping, no length of its own.
//
// A received packet is peer input, so its fields are checked where they enter, here: the name
// must follow the system's name rule (nameRules::isValidUserName) or the packet is not valid;
// the platform and version lose their control characters and are cut to 63 characters; the
// flags keep only letters, at most 16. No TAB or line break can reach a stored field, and no
// extra CR LF inside a field can make another field of its own: a packet whose first piece is
// not a good name is refused whole.
#include <QByteArray>
#include <QString>

namespace quillet {

class helloPacket {
 public:
  // Builds the packet of the local node from its current values (the node's name, the
  // networking platform text, the node's version and flags); the fields other than `packet`
  // stay empty and `isValid` false. Read the values at each call: nothing is cached.
  static helloPacket build(const QString& name, const QString& platform, const QString& version,
                           const QString& flags);

  helloPacket() = default;
  // Keeps `text` in `packet` and parses it: valid with four or more CR LF-separated pieces (what
  // follows the last CR LF counts only when not empty) whose first is a good name; later
  // pieces are ignored.
  explicit helloPacket(const QByteArray& text);

  QByteArray packet;  // the whole text, as built or as received (UTF-8)
  QString name;
  QString platform;
  QString version;
  QString flags;
  bool isValid = false;
};

}  // namespace quillet
