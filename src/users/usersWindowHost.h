#pragma once
// What the users window needs of the application: the directory it lists and changes, the local
// user's name (whose row is never deleted), whether this peer is a server, the sort setting and
// the messenger's announcement of deleted names. The application object implements it; tests use
// a fake. Event-loop thread only.
#include <QString>

namespace quillet {

class XJdestinationList;
class list;

class usersWindowHost {
 public:
  virtual ~usersWindowHost() = default;
  // The destinations directory; null before the node exists.
  virtual XJdestinationList* destinations() = 0;
  virtual QString myName() = 0;
  // This peer acts as a server.
  virtual bool amServer() = 0;
  // The main setting "sortlast": users sorted by last name.
  virtual bool sortLast() = 0;
  // One delete-name control mail per name, each to every destination but the one it names.
  virtual void sendControlMailToAllDeleteName(const list& names) = 0;
};

}  // namespace quillet
