#pragma once
// The answer to one received message, as its receive connection writes it: "+" with `text` as
// the result (empty: the plain acknowledgement), or "-" with `text` as the error. The sender
// counts its message delivered on "+" and keeps it for a later try on "-", so there is no
// default answer: every one is made as `taken` or `refused` where it is decided.
#include <QString>
#include <utility>

namespace quillet {

class receiveReply {
 public:
  static receiveReply taken(QString result = {}) { return {true, std::move(result)}; }
  static receiveReply refused(QString error) { return {false, std::move(error)}; }
  // The refusal of a message whose handling met a fault of ours: its sender tries again later.
  static receiveReply internalError() { return refused(QStringLiteral("internal error")); }

  bool operator==(const receiveReply&) const = default;

  bool accepted;
  QString text;

 private:
  receiveReply(bool accepted, QString text) : accepted(accepted), text(std::move(text)) {}
};

}  // namespace quillet
