#include <gtest/gtest.h>

#include <QTest>

#include "admin/WindowIPScanning.h"
#include "admin/WindowIPScanningList.h"
#include "admin/scanWindowsTestSupport.h"

namespace quillet {
namespace {

class WindowIPScanningListTest : public ::testing::Test {
 protected:
  WindowIPScanningListTest() { WindowIPScanningList::setHost(&host); }
  ~WindowIPScanningListTest() override { WindowIPScanningList::setHost(nullptr); }

  // Runs init over the fields' values, with `answer` acting in the window.
  bool run(std::function<void(WindowIPScanningList&)> answer) {
    whenModalOf<WindowIPScanningList>(std::move(answer));
    return WindowIPScanningList::init(nullptr, rangeList, timeout, maxConnections);
  }
  static QStringList rows(WindowIPScanningList& w) {
    QStringList shown;
    for (int row = 0; row < w.ranges->topLevelItemCount(); ++row) {
      const QTreeWidgetItem* item = w.ranges->topLevelItem(row);
      shown << QString(item->checkState(0) == Qt::Checked ? "[x] " : "[ ] ") + item->text(0) +
                   " | " + item->text(1);
    }
    return shown;
  }
  static void select(WindowIPScanningList& w, int row) {
    w.ranges->setCurrentItem(w.ranges->topLevelItem(row));
  }

  fakeScanWindowsHost host;
  QString rangeList;
  int32_t timeout = 2;
  int32_t maxConnections = 50;
};

// The rows follow the text's order, an entry that is no range is left out, and OK hands the
// ranges back in the order shown, so an unchanged list survives OK as it was.
TEST_F(WindowIPScanningListTest, rowsKeepTheStoredOrderThroughOk) {
  rangeList = "10.0.0.1-20:3484:t=first,abc,192.168.1.7-7:3484:f=,10.0.0.9-9:4000:t=last";
  QStringList shown;
  EXPECT_TRUE(run([&](WindowIPScanningList& w) {
    shown = rows(w);
    EXPECT_FALSE(w.edit_but->isEnabled());
    EXPECT_FALSE(w.delete_but->isEnabled());
    EXPECT_TRUE(w.ok_but->isEnabled());
    w.ok_but->click();
  }));
  EXPECT_EQ(shown.join('\n').toStdString(),
            "[x] 10.0.0.1-20 | first\n[ ] 192.168.1.7 | \n[x] 10.0.0.9 | last");
  EXPECT_EQ(rangeList, "10.0.0.1-20:3484:t=first,192.168.1.7-7:3484:f=,10.0.0.9-9:4000:t=last");
  EXPECT_EQ(timeout, 2);
  EXPECT_EQ(maxConnections, 50);

  rangeList.clear();
  EXPECT_TRUE(run([&](WindowIPScanningList& w) {
    EXPECT_EQ(w.ranges->topLevelItemCount(), 0);
    w.ok_but->click();
  }));
  EXPECT_EQ(rangeList, "");
}

// Two rows with the same addresses (here differing in port) stay two rows, each with its own
// range: unchecking, editing and deleting one leaves the other as it was.
TEST_F(WindowIPScanningListTest, rowsWithTheSameAddressStayApart) {
  rangeList = "10.0.0.1-1:3484:t=a,10.0.0.1-1:4000:t=b,10.0.0.1-1:5000:t=c";
  EXPECT_TRUE(run([&](WindowIPScanningList& w) {
    w.ranges->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    select(w, 1);
    whenModalOf<WindowIPScanning>([](WindowIPScanning& d) {
      EXPECT_TRUE(d.Active_chk->isChecked());
      EXPECT_EQ(d.port_txt->text(), "4000");
      d.comment_txt->setText("b2");
      d.ok_but->click();
    });
    w.edit_but->click();
    select(w, 2);
    w.delete_but->click();
    EXPECT_FALSE(w.edit_but->isEnabled());
    EXPECT_FALSE(w.delete_but->isEnabled());
    w.ok_but->click();
  }));
  EXPECT_EQ(rangeList, "10.0.0.1-1:3484:f=a,10.0.0.1-1:4000:t=b2");
}

// Editing shows the row's box as it stands; a cancelled edit leaves the row, box included.
TEST_F(WindowIPScanningListTest, aCancelledEditLeavesTheRow) {
  rangeList = "10.0.0.1-5:3484:t=a";
  EXPECT_TRUE(run([&](WindowIPScanningList& w) {
    w.ranges->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    select(w, 0);
    whenModalOf<WindowIPScanning>([](WindowIPScanning& d) {
      EXPECT_FALSE(d.Active_chk->isChecked());
      d.Active_chk->setChecked(true);
      d.address_txt->setText("10.0.0.2");
      d.cancel_but->click();
    });
    w.ranges_DoubleClick();
    w.ok_but->click();
  }));
  EXPECT_EQ(rangeList, "10.0.0.1-5:3484:f=a");
}

// New proposes one address of the own network (192.168.1.1 without one), active, without a
// comment, on the stored listening port; a new range with addresses already shown replaces that
// row's range instead of adding a row.
TEST_F(WindowIPScanningListTest, newProposesTheOwnNetworkAndReplacesAShownAddress) {
  host.store->setSave("listenPort", variant(int32_t(4321)));
  struct row {
    const char* own;
    const char* proposed;
  };
  for (const row& r :
       {row{"", "192.168.1.1"}, row{"127.0.0.1", "192.168.1.1"}, row{"10.1.2.3", "10.1.2.1"}}) {
    SCOPED_TRACE(r.own);
    host.ownAddress = r.own;
    rangeList = "10.0.0.1-1:3484:t=old,10.0.0.2-2:3484:t=kept";
    EXPECT_TRUE(run([&](WindowIPScanningList& w) {
      whenModalOf<WindowIPScanning>([&](WindowIPScanning& d) {
        EXPECT_EQ(d.address_txt->text(), r.proposed);
        EXPECT_FALSE(d.range_chk->isChecked());
        EXPECT_TRUE(d.Active_chk->isChecked());
        EXPECT_EQ(d.comment_txt->text(), "");
        EXPECT_EQ(d.port_txt->text(), "4321");
        d.address_txt->setText("10.0.0.1");
        d.comment_txt->setText("new");
        d.ok_but->click();
      });
      w.new_but->click();
      EXPECT_EQ(w.ranges->topLevelItemCount(), 2);
      w.ok_but->click();
    }));
    EXPECT_EQ(rangeList, "10.0.0.1-1:4321:t=new,10.0.0.2-2:3484:t=kept");
  }
  // A new address goes at the end.
  EXPECT_TRUE(run([&](WindowIPScanningList& w) {
    whenModalOf<WindowIPScanning>([&](WindowIPScanning& d) {
      d.address_txt->setText("10.0.0.3");
      d.ok_but->click();
    });
    w.new_but->click();
    w.ok_but->click();
  }));
  EXPECT_EQ(rangeList, "10.0.0.1-1:4321:t=new,10.0.0.2-2:3484:t=kept,10.0.0.3-3:4321:t=");
}

// OK is enabled exactly while the connection limit reads 1 to 255 and the time-out at least 1
// (within 32 bits); the fields take digits only.
TEST_F(WindowIPScanningListTest, okFollowsTheBoundsOfTheNumbers) {
  struct row {
    const char* maxConnections;
    const char* timeout;
    bool enabled;
  };
  const row rows[] = {
      {"50", "2", true},           {"1", "1", true},
      {"255", "2147483647", true}, {"0", "2", false},
      {"256", "2", false},         {"", "2", false},
      {"50", "0", false},          {"50", "00", false},
      {"50", "", false},           {"50", "99999999999", false},
      {"99999999999", "2", false},
  };
  EXPECT_FALSE(run([&](WindowIPScanningList& w) {
    for (const row& r : rows) {
      w.maxConnections->setText(r.maxConnections);
      w.timeout->setText(r.timeout);
      EXPECT_EQ(w.ok_but->isEnabled(), r.enabled) << r.maxConnections << " " << r.timeout;
    }
    w.timeout->setText("");
    w.timeout->setFocus();
    QTest::keyClicks(w.timeout, "1a-2 ");
    EXPECT_EQ(w.timeout->text(), "12");
    w.cancel_but->click();
  }));
}

// Only OK hands values back; Cancel and the close box leave all three as they were.
TEST_F(WindowIPScanningListTest, onlyOkHandsTheValuesBack) {
  const QString given = "10.0.0.1-1:3484:t=a";
  const std::function<void(WindowIPScanningList&)> endings[] = {
      [](WindowIPScanningList& w) { w.cancel_but->click(); },
      [](WindowIPScanningList& w) { w.close(); },
      [](WindowIPScanningList& w) { w.ok_but->click(); },
  };
  for (int i = 0; i < 3; ++i) {
    rangeList = given;
    timeout = 2;
    maxConnections = 50;
    const bool ok = run([&](WindowIPScanningList& w) {
      w.ranges->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
      w.timeout->setText("7");
      w.maxConnections->setText("255");
      endings[i](w);
    });
    EXPECT_EQ(ok, i == 2);
    EXPECT_EQ(rangeList, ok ? "10.0.0.1-1:3484:f=a" : given);
    EXPECT_EQ(timeout, ok ? 7 : 2);
    EXPECT_EQ(maxConnections, ok ? 255 : 50);
  }
}

// Resizing grows the list on every side and keeps OK and Cancel at the bottom-right corner;
// the fields and the buttons above the list stay where they are.
TEST_F(WindowIPScanningListTest, theListGrowsWithTheWindow) {
  EXPECT_FALSE(run([&](WindowIPScanningList& w) {
    EXPECT_EQ(w.windowTitle(), "TCP/IP Scanning Addresses");
    const QRect list = w.ranges->geometry();
    const QRect ok = w.ok_but->geometry();
    const QRect cancel = w.cancel_but->geometry();
    const QRect field = w.timeout->geometry();
    const QRect newButton = w.new_but->geometry();
    w.resize(w.size() + QSize(100, 60));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w.ranges->geometry(), list.adjusted(0, 0, 100, 60));
    EXPECT_EQ(w.ok_but->geometry(), ok.translated(100, 60));
    EXPECT_EQ(w.cancel_but->geometry(), cancel.translated(100, 60));
    EXPECT_EQ(w.timeout->geometry(), field);
    EXPECT_EQ(w.new_but->geometry(), newButton);
    w.close();
  }));
}

}  // namespace
}  // namespace quillet
