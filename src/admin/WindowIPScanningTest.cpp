#include <gtest/gtest.h>

#include <QClipboard>
#include <QTest>

#include "admin/WindowIPScanning.h"
#include "admin/scanWindowsTestSupport.h"
#include "core/IPscanRange.h"

namespace quillet {
namespace {

IPscanRange someRange() {
  IPscanRange r;
  r.prefix = "192.168.1.";
  r.ipstart = 7;
  r.ipend = 7;
  r.port = 3484;
  r.userComment = "front desk";
  r.active = false;
  return r;
}

bool same(const IPscanRange& a, const IPscanRange& b) {
  return a.prefix == b.prefix && a.ipstart == b.ipstart && a.ipend == b.ipend && a.port == b.port &&
         a.userComment == b.userComment && a.active == b.active;
}

struct entries {
  const char* address;
  bool range;
  const char* end;
  const char* port;
};

// Runs the dialog on `range`, types `e` and presses OK; when OK refuses, notes which field got
// the focus and presses Cancel. Gives init's result. The caller closes the alerts.
bool enter(IPscanRange& range, const entries& e, QString* focused) {
  WindowIPScanning dialog;
  whenModalOf<WindowIPScanning>([&](WindowIPScanning& d) {
    d.address_txt->setText(e.address);
    d.range_chk->setChecked(e.range);
    d.range_chk_Action();
    d.rangeEnd_txt->setText(e.end);
    d.port_txt->setText(e.port);
    d.Active_chk->setChecked(true);
    d.ok_but->click();
    if (d.ok) return;
    if (focused) {
      QWidget* f = d.focusWidget();
      *focused = f == d.address_txt    ? "address"
                 : f == d.rangeEnd_txt ? "end"
                 : f == d.port_txt     ? "port"
                                       : "other";
    }
    d.cancel_but->click();
  });
  return dialog.init(range);
}

// What OK takes and what it refuses, with the alert shown and the field that gets the focus;
// a refusal leaves the range exactly as it was.
TEST(WindowIPScanningTest, okChecksTheEntriesInOrder) {
  fakeScanWindowsHost host;
  struct row {
    entries e;
    const char* alert;  // empty: accepted
    const char* focus;
    const char* prefix;
    int32_t start, end, port;
  };
  const row rows[] = {
      {{"10.0.1.20", true, "30", "3484"}, "", "", "10.0.1.", 20, 30, 3484},
      {{"10.0.1.20", false, "99", "3484"}, "", "", "10.0.1.", 20, 20, 3484},  // end ignored
      {{"10.0.1.20", true, "", "3484"}, "", "", "10.0.1.", 20, 20, 3484},     // empty end
      {{"10.0.1.20", true, "20", "1024"}, "", "", "10.0.1.", 20, 20, 1024},
      {{"10.0.1.0", true, "255", "65535"}, "", "", "10.0.1.", 0, 255, 65535},
      {{"10.0.1.20", true, "256", "3484"},
       "The IP range number must be between 0 and 255",
       "end",
       "",
       0,
       0,
       0},
      {{"10.0.1.20", true, "5", "3484"},
       "The IP range's ending number must not be below its beginning number",
       "end",
       "",
       0,
       0,
       0},
      {{"10.0.1", false, "", "3484"}, "Invalid IP address", "address", "", 0, 0, 0},
      {{"10.0.1.256", false, "", "3484"}, "Invalid IP address", "address", "", 0, 0, 0},
      {{"10.0.1.20.7", false, "", "3484"}, "Invalid IP address", "address", "", 0, 0, 0},
      {{"", false, "", "3484"}, "Invalid IP address", "address", "", 0, 0, 0},
      {{"10.0.1.20", false, "", "1023"}, "Invalid Port Number", "port", "", 0, 0, 0},
      {{"10.0.1.20", false, "", "65536"}, "Invalid Port Number", "port", "", 0, 0, 0},
      {{"10.0.1.20", false, "", ""}, "Invalid Port Number", "port", "", 0, 0, 0},
      {{"10.0.1.20", false, "", "99999999999"}, "Invalid Port Number", "port", "", 0, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.e.address) + " " + r.e.end + " " + r.e.port);
    alertCloser alerts;
    IPscanRange range = someRange();
    QString focused;
    const bool ok = enter(range, r.e, &focused);
    if (*r.alert == 0) {
      EXPECT_TRUE(ok);
      EXPECT_TRUE(alerts.seen.isEmpty()) << alerts.seen.join("; ").toStdString();
      EXPECT_EQ(range.prefix, r.prefix);
      EXPECT_EQ(range.ipstart, r.start);
      EXPECT_EQ(range.ipend, r.end);
      EXPECT_EQ(range.port, r.port);
      EXPECT_TRUE(range.active);
      EXPECT_EQ(range.userComment, "front desk");
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(alerts.seen.join("; ").toStdString(), r.alert);
      EXPECT_EQ(focused, r.focus);
      EXPECT_TRUE(same(range, someRange()));
    }
  }
}

// The dialog opens showing the range: one address with Range off and the end field disabled but
// showing the end; a span with Range on.
TEST(WindowIPScanningTest, opensShowingTheRange) {
  fakeScanWindowsHost host;
  for (int32_t end : {7, 40}) {
    IPscanRange range = someRange();
    range.ipend = end;
    WindowIPScanning dialog;
    whenModalOf<WindowIPScanning>([&](WindowIPScanning& d) {
      EXPECT_EQ(d.address_txt->text(), "192.168.1.7");
      EXPECT_EQ(d.rangeEnd_txt->text(), QString::number(end));
      EXPECT_EQ(d.range_chk->isChecked(), end != 7);
      EXPECT_EQ(d.rangeEnd_txt->isEnabled(), end != 7);
      EXPECT_EQ(d.port_txt->text(), "3484");
      EXPECT_EQ(d.comment_txt->text(), "front desk");
      EXPECT_FALSE(d.Active_chk->isChecked());
      EXPECT_TRUE(d.port_txt->isVisible());
      EXPECT_FALSE(d.StaticText3->isVisible());
      d.cancel_but->click();
    });
    EXPECT_FALSE(dialog.init(range));
  }
}

// A comma can be neither typed nor pasted into the comment: the list's text form would split
// the range there. Every other character is kept exactly as typed.
TEST(WindowIPScanningTest, theCommentRefusesACommaAndKeepsTheRest) {
  fakeScanWindowsHost host;
  IPscanRange range = someRange();
  WindowIPScanning dialog;
  whenModalOf<WindowIPScanning>([&](WindowIPScanning& d) {
    d.comment_txt->setText("");
    d.comment_txt->setFocus();
    QTest::keyClicks(d.comment_txt, "Hall, east");
    EXPECT_EQ(d.comment_txt->text(), "Hall east");
    QGuiApplication::clipboard()->setText("a,b");
    d.comment_txt->paste();
    EXPECT_EQ(d.comment_txt->text(), "Hall east");
    QGuiApplication::clipboard()->setText(" (Zoë's = 2:3)");
    d.comment_txt->paste();
    d.ok_but->click();
  });
  EXPECT_TRUE(dialog.init(range));
  EXPECT_EQ(range.userComment, "Hall east (Zoë's = 2:3)");
}

// Cancel, the close box, and Cancel after a refused OK all leave the range as it was.
TEST(WindowIPScanningTest, cancelAndTheCloseBoxChangeNothing) {
  fakeScanWindowsHost host;
  const std::function<void(WindowIPScanning&)> endings[] = {
      [](WindowIPScanning& d) { d.cancel_but->click(); },
      [](WindowIPScanning& d) { d.close(); },
      [](WindowIPScanning& d) {
        d.port_txt->setText("80");
        d.ok_but->click();
        d.close();
      },
  };
  for (const auto& ending : endings) {
    alertCloser alerts;
    IPscanRange range = someRange();
    WindowIPScanning dialog;
    whenModalOf<WindowIPScanning>([&](WindowIPScanning& d) {
      d.address_txt->setText("10.9.9.9");
      d.comment_txt->setText("changed");
      ending(d);
    });
    EXPECT_FALSE(dialog.init(range));
    EXPECT_TRUE(same(range, someRange()));
  }
}

// Return in a field is OK and Escape is Cancel, as in any dialog.
TEST(WindowIPScanningTest, returnConfirmsAndEscapeCancels) {
  fakeScanWindowsHost host;
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    IPscanRange range = someRange();
    WindowIPScanning dialog;
    whenModalOf<WindowIPScanning>([&](WindowIPScanning& d) {
      d.comment_txt->setText("typed");
      d.address_txt->setFocus();
      QTest::keyClick(d.address_txt, key);
      if (d.isVisible()) d.close();  // the key did nothing: fail below, not hang
    });
    EXPECT_EQ(dialog.init(range), key == Qt::Key_Return);
    EXPECT_EQ(range.userComment, key == Qt::Key_Return ? "typed" : "front desk");
  }
  EXPECT_EQ(WindowIPScanning().windowTitle(), "TCP/IP Scanning Address");
}

}  // namespace
}  // namespace quillet
