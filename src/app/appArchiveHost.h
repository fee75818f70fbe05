#pragma once
// The archive window's way into the application: the idle-lock count, the user's name, the quit
// and the program's pictures. Main thread only; the application outlives it.
#include "archive/archiveHost.h"

namespace quillet {

class app;

class appArchiveHost : public archiveHost {
 public:
  explicit appArchiveHost(app& owner) : owner(owner) {}
  void resetIdle() override;
  QString userName() override;
  bool quitting() override;
  QPixmap picture(const QString& name) override;

 private:
  app& owner;
};

}  // namespace quillet
