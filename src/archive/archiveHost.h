#pragma once
// What the archive's windows ask of the application, which implements it: the idle-lock count
// they restart on every command, the user's name for printed pages, whether the program is
// quitting, the program's pictures, and the preferences window. Main thread only.
#include <QPixmap>
#include <QString>

namespace quillet {

class archiveHost {
 public:
  virtual ~archiveHost() = default;
  // Restarts the idle count of the password lock: the user is at work.
  virtual void resetIdle() = 0;
  // The local user's name.
  virtual QString userName() = 0;
  virtual bool quitting() = 0;
  // One of the program's pictures by name ("folder", "statusUnread", ...); null when missing.
  virtual QPixmap picture(const QString& name) = 0;
};

}  // namespace quillet
