#pragma once
// Stored files that could not be read or written, kept for the person to hear of.
//
// A settings store whose file exists but cannot be read (it does not open, does not decipher, or
// ends inside a pair) sets the file aside beside itself under a name of its own ("identity" ->
// "identity.damaged", then "identity.damaged-2", ...), never over an existing file, so that what
// may still be recovered from it is not overwritten by the defaults that take its place. A save
// that fails for want of a writable or roomy disk is recorded too, the first one only: saying it
// once is enough, and a full disk would fail every save after it.
//
// Each is recorded here until the application takes it and tells the person in a window and in
// the log. The listener hears of a new record where the failure happened, which may be the
// handling of an arriving message: it must only queue its work. Main thread only.
#include <QString>
#include <functional>
#include <vector>

namespace quillet::storeTrouble {

struct event {
  enum class kind { unreadable, unwritable };
  kind what = kind::unreadable;
  QString file;    // the store's file, or for a failed save the file or folder it was for
  QString keptAs;  // unreadable: where the damaged file lies now; empty when it could not move
  QString reason;  // what failed, for the log
};

// Moves the damaged `file` to the first free name beside it and records it with `reason`. The
// new path, or the empty text when it could not be moved (the caller must then not write over it).
QString setAside(const QString& file, const QString& reason);
// Records the first failed save of the run; later ones are not recorded.
void saveFailed(const QString& file, const QString& reason);
// What was recorded since the last take, oldest first.
std::vector<event> take();
// Told after each record; empty for nobody.
void setListener(std::function<void()> listener);
// Forgets everything recorded and that a save failed (for tests).
void reset();

}  // namespace quillet::storeTrouble
