#pragma once
// The line a message store keeps for a message whose "text" is too long to make whole in
// memory (an archived transcript): the stored line is the bytes before the text, each piece of
// the text as the line holds it, then the bytes after it. Written one after another, they are
// byte for byte what the store writes for the message with the whole text in it.
#include <QByteArray>
#include <QString>
#include <memory>

namespace quillet {

class XJmessage;

class storedTextRecord {
 public:
  // Makes `head` and `tail` for `message`, whatever its "text" holds (it is left as it was);
  // false when the message's line could not be made.
  bool make(const std::shared_ptr<XJmessage>& message);
  // A piece of the text as the line holds it, in UTF-8. Pieces must not part a CR from the LF
  // after it, nor the halves of a character (as textSource's pieces never do).
  static QByteArray piece(QStringView text);
  // A mark that stands in a message for a value written in its place: the line made with it
  // holds it once, where the value goes.
  static QString placeMark();
  // How every such mark starts.
  static QString markStart();

  QByteArray head;
  QByteArray tail;
};

}  // namespace quillet
