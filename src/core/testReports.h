#pragma once
// For tests only: while it lives, the exception reporter's box and quit are recorded here
// instead of reaching the user and ending the test.
#include <QStringList>

#include "core/betaStuff.h"

namespace quillet {

class testReports {
 public:
  testReports() : saved(betaStuff::hooks()) {
    betaStuff::hooks() = {[this](const QString& message) { shown << message; },
                          [this] { ++quits; }};
  }
  ~testReports() { betaStuff::hooks() = saved; }
  testReports(const testReports&) = delete;
  testReports& operator=(const testReports&) = delete;

  QStringList shown;
  int quits = 0;

 private:
  betaStuff::betaHooks saved;
};

}  // namespace quillet
