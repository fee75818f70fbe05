// Every test program starts here: the tests read dates, numbers and windows the same way on
// every machine, whatever the caller's environment, and find no sound server to play into.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

#include "core/betaStuff.h"

namespace {

// A test that catches a bug on purpose leaves the process as a program on its way to its end
// (it takes no arrival any more): the next test starts as a new one.
class freshProgram : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { quillet::betaStuff::forgetCaughtBug(); }
};

}  // namespace

// Leaks that belong to the libraries under Qt's fonts and bus (kept for the life of the process),
// so that every way of running the tests reports only our own.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libQt6Gui\nleak:libdbus\n";
}

int main(int argc, char** argv) {
  setenv("LC_ALL", "en_US.UTF-8", 1);
  setenv("TZ", "UTC", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("PULSE_SERVER", "unix:/dev/null/no-sound-server", 1);
  tzset();
  std::setlocale(LC_ALL, "");
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new freshProgram);
  return RUN_ALL_TESTS();
}
