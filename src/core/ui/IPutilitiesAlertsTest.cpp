/*
 * Runs the entry checks with real message boxes and looks at what the user would see.
 * `closingAlerts` starts a timer that fires inside the box's own event loop, records the box and
 * clicks it away, so that the blocking check can return. The tests then compare the result, the
 * number of alerts and their texts.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "core/ui/IPutilitiesAlerts.h"
#include "core/ui/uiTestApp.h"

namespace quillet::IPutilities {
namespace {

// `count` tells no alert from several; the other fields hold what the last one showed.
struct seenAlert {
  int count = 0;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString text;
  QString informativeText;
};

// Runs `validate`, closing with Return every alert it opens, and says what the alerts showed.
template <typename F>
seenAlert closingAlerts(F validate, bool& result) {
  uiTestApp();
  seenAlert seen;
  QTimer closer;
  // An interval of 0 fires whenever the event loop has nothing else to do, so a box is met soon
  // after it opens.
  closer.setInterval(0);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The timer can also fire while no box is the active modal widget.
    if (!box) return;
    ++seen.count;
    seen.icon = box->icon();
    seen.text = box->text();
    seen.informativeText = box->informativeText();
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Ok));
    // The click ends the box's `exec`; without it `validate` would never return.
    box->defaultButton()->click();
  });
  closer.start();
  result = validate();
  return seen;
}

TEST(IPutilitiesAlerts, refusedEntriesShowTheirCautionAlert) {
  // Starts as the opposite of the expected result, so a result that was never written fails the
  // test.
  bool ok = true;
  seenAlert seen = closingAlerts([] { return IPutilsValidatePort(80, true); }, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
  EXPECT_EQ(seen.text, "Invalid Port Number");
  EXPECT_EQ(seen.informativeText, "The port number must be between 1024 and 65535, inclusive.");

  seen = closingAlerts([] { return IPutilsValidateIPAddress("1.2.3", true); }, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.text, "Invalid IP address");

  QString prefix;
  int32_t start = 0;
  seen = closingAlerts(
      [&] { return IPutilsValidateIPrange("10.0.0.5", "256", true, prefix, start); }, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.text, "The IP range number must be between 0 and 255");
  EXPECT_TRUE(seen.informativeText.isEmpty());
  EXPECT_EQ(prefix, "10.0.0.");
  EXPECT_EQ(start, 5);
}

TEST(IPutilitiesAlerts, validOrQuietChecksShowNothing) {
  QString prefix;
  int32_t start = 0;
  // Expected refusals are negated, so that each row must give true. The last row asks for alerts,
  // yet its bad address is refused without one.
  const std::function<bool()> checks[] = {
      [] { return IPutilsValidatePort(3484, true); },
      [] { return !IPutilsValidatePort(80, false); },
      [] { return IPutilsValidateIPAddress("192.168.1.1", true); },
      [] { return !IPutilsValidateIPAddress("1.2.3", false); },
      [&] { return IPutilsValidateIPrange("10.0.0.5", "", true, prefix, start); },
      [&] { return !IPutilsValidateIPrange("10.0.0.5", "4", false, prefix, start); },
      [&] { return !IPutilsValidateIPrange("10.0.0.300", "4", true, prefix, start); },
  };
  for (size_t i = 0; i < std::size(checks); ++i) {
    bool ok = false;
    const seenAlert seen = closingAlerts(checks[i], ok);
    EXPECT_TRUE(ok) << i;
    EXPECT_EQ(seen.count, 0) << i;
  }
}

}  // namespace
}  // namespace quillet::IPutilities
