#pragma once
// What received text still waits to be shown, by sender: from the moment a message is taken until
// its text is wholly in the view that shows it (the transcript or an alert window). A sender who
// has text waiting may add only a little more; with nothing waiting, any one message is taken.
// So one peer sending without pause keeps at most one long text (and a little besides) in
// memory, is refused the rest until it is shown, and a colleague's message never waits behind
// more than that. The refusal is read by the writer like any other: it keeps the message and
// offers it again later, or has it back as undelivered when its period ends.
//
// Everything waiting from all senders together is bounded too, so that many made-up writers
// cannot fill the memory either; a sender with nothing waiting is refused only then.
// Event-loop thread only.
#include <QHash>
#include <QString>
#include <memory>

namespace quillet {

class arrivalBacklog {
 public:
  arrivalBacklog();

  // Why a message of `chars` characters from `sender` cannot be taken now; empty when it can.
  QString refusal(const QString& sender, qsizetype chars) const;
  // Counts `chars` characters of `sender` as waiting for as long as the token returned (or any
  // copy of it) lives. The token may outlive this backlog.
  std::shared_ptr<const void> wait(const QString& sender, qsizetype chars);
  // Characters waiting, from `sender` and from everyone.
  qsizetype waiting(const QString& sender) const;
  qsizetype total() const;

  // What a sender may have waiting before his next message is refused, when something of his
  // waits already: far more than a person types, far less than a flood.
  static constexpr qsizetype kSenderLimit = 1024 * 1024;
  // What all senders together may have waiting: a few of the longest texts a message carries.
  static constexpr qsizetype kTotalLimit = 64 * 1024 * 1024;
  qsizetype senderLimit = kSenderLimit;
  qsizetype totalLimit = kTotalLimit;

  // The answer a refused message gets.
  static constexpr char busyRefusal[] =
      "too much of this writer's text is still waiting to be shown: try again later";

 private:
  struct counts {
    QHash<QString, qsizetype> bySender;  // case-folded names; only those with text waiting
    qsizetype total = 0;
  };
  std::shared_ptr<counts> state;
};

}  // namespace quillet
