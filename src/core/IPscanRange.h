#pragma once
// One range of IPv4 addresses that a network scan tries, and its one-line text form, in which
// the setting "IPscanningRangeList" keeps ranges (joined by ",") and the range windows pass them:
//
//   <prefix><ipstart>-<ipend>:<port>:<t|f>=<userComment>     192.168.1.1-254:3484:t=Office
//
// An empty <ipend> reads as 0. Reading is strict: the whole text must be one range, the address
// and the ending are checked by IPutilities (numbers 0 to 255), and a text that fails is refused,
// so a damaged or hand-edited list can never make a scan reach addresses nobody entered. The
// prefix is kept in plain decimal ("010.0.0." reads as "10.0.0."), because other address
// parsers take a leading zero as octal.
//
// A range is a Serializable only so that it can travel in a `list`; it is never stored as a
// record line (the list text above is its stored form) and no factory makes it.
#include <QString>
#include <QStringView>
#include <cstdint>

#include "core/Serializable.h"

namespace quillet {

class IPscanRange : public Serializable {
 public:
  // The text form. A comma would split the range when the list is read again, so commas in
  // `userComment` are left out of the text.
  QString serialize() override;
  // Reads the text form into the fields; false, with the fields unchanged, when `text` is not
  // one range.
  bool unserialize(const QString& text) override;
  QString type() override { return QStringLiteral("IPscanRange"); }

  // Whether `comment` may stand in the text form unchanged (it holds no ",").
  static bool validComment(QStringView comment);

  QString prefix;       // the first three numbers, each followed by a dot: "192.168.1."
  int32_t ipstart = 0;  // last number of the first address
  int32_t ipend = 0;    // last number of the last address, included
  int32_t port = 0;     // kept with the range; the address list does not use it
  QString userComment;
  bool active = false;  // takes part in scans
};

}  // namespace quillet
