#pragma once
// What this peer knows about one peer (itself included): its user name, its address and whether
// it is reachable, the colour of its name, what it reported of itself and when it was last seen,
// its flags and a few named values. The destination list holds one per name.
//
// The destination text, the record's stored and sent form, is one line of fourteen fields, each
// followed by a TAB except the last (thirteen TABs, always written):
//
//   name  nickname  comment  ipAddr  red  green  blue  platform  version  lastTimeSeenByMe
//   flags  data  available  lastTimeSeenByAnyone
//
// The comment has its TABs turned into four blanks and is escaped with CRLFstuff; times are
// whole seconds (stringUtilities::doubleToString), the last one empty while it is 0; data is
// "key=value" pairs joined by "|"; available is "1" or "0". Reading needs at least eleven
// counted fields (an empty last field does not count); fields that are missing keep what the
// record held.
//
// A text is outside input when it comes in a server's name list, so reading it checks every
// field that has no escaping: a name that breaks the system's name rule refuses the whole record
// (logged), the platform, version and nickname lose control characters and are cut, the flags
// keep their letters only, an address that is not a dotted IPv4 address is ignored, and data
// keys and values lose control characters. Writing never lets a TAB, CR or LF into a field that
// has no escaping, whoever put it there.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/Dictionary.h"
#include "core/Serializable.h"
#include "core/color.h"
#include "directory/TCPIPaddress.h"
#include "directory/TCPIPdestInfo.h"
#include "directory/XJaddress.h"

namespace quillet {

class XJdestination : public Serializable {
 public:
  XJdestination(const QString& name = {}, const QString& platform = {}, const QString& version = {},
                const QString& flags = {}, double lastTimeSeenByAnyone = 0);
  // A deep copy: the copy always has a data dictionary of its own (empty when `other` had none)
  // and shares nothing with `other`. `index` is not copied.
  XJdestination(const XJdestination& other);
  XJdestination& operator=(const XJdestination&) = delete;

  // When marked available, a TCP/IP address for `port` named after this destination, whose
  // endpoints `endpoints` makes; else null. The address itself is not tested here.
  std::shared_ptr<XJaddress> makeAddress(int32_t port,
                                         const TCPIPaddress::endpointMaker& endpoints) const;

  QString serialize() override;
  QString type() override { return QStringLiteral("XJdest"); }
  bool unserialize(const QString& text) override;

  // Marked available, with an IP address, and heard from directly by this peer.
  bool isAvailable() const;
  // Both seen times become `time`.
  void touch(double time);

  // "" when there is no dictionary or no such key.
  QString getData(const QString& key) const;
  // Makes the dictionary when there is none; an empty value is stored, and the key stays.
  void setData(const QString& key, const QString& value);
  // Drops the dictionary.
  void clearData();
  // "1" when marked available, else "2": what status clients are told.
  QString getStatus() const;
  void removeData(const QString& key);
  bool hasData() const { return data.has_value(); }

  QString name;
  int32_t index = 0;  // row in the recipient list refreshed last; never stored or copied
  TCPIPdestInfo TCPIPdest;
  QString userComments;
  QString nickname;
  color displayColor;
  QString platform;
  QString version;
  double lastTimeSeenByMe = 0;  // total seconds; 0 means never
  QString flags;
  std::optional<Dictionary> data;  // none until the first setData or a text with data
  double lastTimeSeenByAnyone = 0;
  // Answered a ping of ours at its present address in this run; never stored. A hello datagram
  // costs its sender nothing and may name any address, a ping's answer needs the address itself:
  // only a peer that answered is taken as a route or asked for its settings when it calls
  // itself a server.
  bool answeredPing = false;
  // Calls itself a server (flag "s") and answeredPing.
  bool isProvenServer() const;
  // isProvenServer, and `address` is where it answered: its recorded address, in the one form
  // connections report addresses in (TQXendpoint::addressText). False for an empty address.
  bool isProvenServerAt(const QString& address) const;
};

}  // namespace quillet
