#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "admin/windowNetworking.h"
#include "core/SystemAlerts.h"
#include "core/ZQnetworking.h"
#include "core/testApplication.h"
#include "core/testFiles.h"
#include "core/ui/clippedTexts.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

class fakeNetworkingHost : public networkingHost {
 public:
  fakeNetworkingHost(ZQnetworking& store, preferences& states) : store(store), states(states) {}
  ZQnetworking& networking() override { return store; }
  preferences& winStates() override { return states; }
  bool serverInMySubnet() override {
    ++serverTests;
    return serverNearby;
  }
  bool noBonjour() override { return bonjourMissing; }

  ZQnetworking& store;
  preferences& states;
  bool serverNearby = false;
  bool bonjourMissing = false;
  int serverTests = 0;
};

// Counts what each key's clients hear.
class keyCounter : public prefsClient {
 public:
  void prefChanged(const QString& key, const variant& value, const variant&) override {
    heard << key + "=" + value.toString();
  }
  QStringList heard;
};

// Every key of the networking store: whoever changes any of them is heard.
const QStringList& networkingKeys() {
  static const QStringList keys = [] {
    QTemporaryDir dir;
    ZQnetworking store(dir.path());
    QStringList all;
    store.keysAsStringList(all);
    return all;
  }();
  return keys;
}

class windowNetworkingTest : public ::testing::Test {
 protected:
  windowNetworkingTest() {
    uiTestApp();
    previousPresenter =
        SystemAlerts::setAlertPresenter([this](const SystemAlerts::alertRequest& r) {
          alerts << r.message;
          return 1;
        });
    for (const QString& key : networkingKeys()) store->registerPrefClient(counter, key);
    // The entry checks show their own message boxes: each is read and answered as it comes.
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      alerts << box->text();
      box->defaultButton()->click();
    });
    closer.start();
  }
  ~windowNetworkingTest() override { SystemAlerts::setAlertPresenter(previousPresenter); }

  std::unique_ptr<windowNetworking> open() {
    return std::make_unique<windowNetworking>(
        host, [this](QWidget* parent, QString& ranges, int32_t& timeout, int32_t& most) {
          editorParents << parent;
          editorSaw << QStringLiteral("%1|%2|%3").arg(ranges).arg(timeout).arg(most);
          if (!confirmScanList) return false;
          ranges = editedRanges;
          timeout = 9;
          most = 12;
          return true;
        });
  }
  // The networking file as it stands on disk.
  QByteArray storedFile() const { return testFiles::readFile(dir.filePath("networking")); }
  std::unique_ptr<ZQnetworking> reloaded() const {
    return std::make_unique<ZQnetworking>(dir.path());
  }

  QTemporaryDir dir;
  std::unique_ptr<ZQnetworking> store = std::make_unique<ZQnetworking>(dir.path());
  preferences winStates{dir.path(), nullptr, "window states", "prefs", "Preferences"};
  fakeNetworkingHost host{*store, winStates};
  keyCounter counter;
  QStringList alerts;
  QTimer closer;
  SystemAlerts::alertPresenter previousPresenter;
  bool confirmScanList = true;
  QString editedRanges = "10.0.0.1-9:3484:t=lab";
  QList<QWidget*> editorParents;
  QStringList editorSaw;
};

TEST_F(windowNetworkingTest, opensShowingTheStore) {
  store->set("listenPort", 5000.0);
  store->set("directToServer", true);
  store->set("useUDPscan", false);
  store->set("useBonjour", true);
  store->set("IPscanningActive", true);
  store->set("IPscanningRangeList", "10.0.0.1-9:3484:t=");
  store->set("IPscanningTimeout", int32_t{4});
  store->set("IPscanningMaxConnections", int32_t{30});
  store->set("adminNames", "Ann;Bob Smith");
  counter.heard.clear();
  auto w = open();
  EXPECT_EQ(w->windowTitle(), "Networking");
  EXPECT_EQ(w->listenPort_txt->text(), "5000");
  EXPECT_EQ(w->listenPort_txt->textCursor().selectedText(), "5000");
  EXPECT_FALSE(w->useUDPscanning_chk->isChecked());
  EXPECT_TRUE(w->Bonjour_chk->isChecked());
  EXPECT_TRUE(w->useIPscanning_chk->isChecked());
  EXPECT_TRUE(w->editScanList_but->isEnabled());
  EXPECT_TRUE(w->directToServer_chk->isChecked());
  EXPECT_EQ(w->adminNames_txt->text(), "Ann;Bob Smith");
  EXPECT_EQ(w->IPscanRangeList, "10.0.0.1-9:3484:t=");
  EXPECT_EQ(w->IPscanTimeout, 4);
  EXPECT_EQ(w->IPscanMaxConn, 30);
  // Loading records nothing.
  EXPECT_EQ(w->changes.len(), 0);
  EXPECT_FALSE(w->isVisible());
}

// Whether this computer may serve: a stored server role stands; without it, a server known in
// the own subnet keeps the box shut. "Send all mail directly to server" follows the box.
TEST_F(windowNetworkingTest, serverBoxFollowsTheRoleAndTheServersNearby) {
  const struct {
    bool stored;
    bool nearby;
    bool checked;
    bool enabled;
  } cases[] = {
      {true, false, true, true},
      {true, true, true, true},
      {false, false, false, true},
      {false, true, false, false},
  };
  for (const auto& c : cases) {
    store->set("server", c.stored);
    store->set("directToServer", true);
    host.serverNearby = c.nearby;
    auto w = open();
    SCOPED_TRACE(testing::Message() << c.stored << c.nearby);
    EXPECT_EQ(w->server_chk->isChecked(), c.checked);
    EXPECT_EQ(w->server_chk->isEnabled(), c.enabled);
    EXPECT_EQ(w->directToServer_chk->isEnabled(), !c.checked);
    EXPECT_TRUE(w->directToServer_chk->isChecked());
  }
}

// The box turned on and off again: only "server" is recorded, with its last value, and the
// directory's own setting follows without being recorded.
TEST_F(windowNetworkingTest, serverBoxOnAndOffRecordsOnlyTheRole) {
  auto w = open();
  w->server_chk->click();
  EXPECT_FALSE(w->directToServer_chk->isEnabled());
  w->server_chk->click();
  EXPECT_TRUE(w->directToServer_chk->isEnabled());
  EXPECT_EQ(w->changes.len(), 1);
  EXPECT_EQ(w->changes.get("server"), variant(false));
  w->ok_but->click();
  EXPECT_EQ(counter.heard, QStringList{"server=False"});
}

// OK checks the port shown: 1024 to 65535, read so that no entry can wrap round into range.
TEST_F(windowNetworkingTest, portTable) {
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {"1023", false}, {"1024", true},         {"65535", true},       {"65536", false},
      {"", false},     {"99999999999", false}, {"4294970780", false},  // 2^32 + 3484
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QByteArray before = storedFile();
    alerts.clear();
    counter.heard.clear();
    auto w = open();
    w->listenPort_txt->setText(c.text);
    w->ok_but->click();
    EXPECT_EQ(w->isClosed(), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(alerts.isEmpty());
      EXPECT_EQ(reloaded()->get("listenPort"), variant(QString(c.text).toDouble()));
      EXPECT_EQ(counter.heard, QStringList{"listenPort=" + QString(c.text)});
    } else {
      EXPECT_EQ(alerts, QStringList{"Invalid Port Number"});
      EXPECT_EQ(storedFile(), before);
      EXPECT_TRUE(counter.heard.isEmpty());
      // The edit stays for the user to mend.
      EXPECT_EQ(w->listenPort_txt->text(), c.text);
      EXPECT_TRUE(w->changes.defined("listenPort"));
    }
  }
}

// OK hands every collected change to the store once: each key's clients hear of it once, the
// keys not touched are not set, and the file holds the new values.
TEST_F(windowNetworkingTest, okAppliesTheChangesOnce) {
  store->set("IPscanningRangeList", "10.0.0.1-1:3484:t=");
  counter.heard.clear();
  auto w = open();
  w->useUDPscanning_chk->click();
  w->Bonjour_chk->click();
  w->Bonjour_chk->click();
  w->listenPort_txt->setText("5000");
  w->useIPscanning_chk->click();  // a list is there: no editor
  w->adminNames_txt->setText(" Ann ;; Bob Smith;");
  EXPECT_TRUE(editorSaw.isEmpty());
  w->ok_but->click();
  EXPECT_TRUE(w->isClosed());
  QStringList heard = counter.heard;
  heard.sort();
  EXPECT_EQ(heard, QStringList({"IPscanningActive=True", "adminNames=Ann;Bob Smith",
                                "listenPort=5000", "useBonjour=False", "useUDPscan=False"}));
  const auto stored = reloaded();
  EXPECT_EQ(stored->get("listenPort"), variant(5000.0));
  EXPECT_EQ(stored->get("useUDPscan"), variant(false));
  EXPECT_EQ(stored->get("IPscanningActive"), variant(true));
  EXPECT_EQ(stored->get("adminNames"), variant("Ann;Bob Smith"));
}

TEST_F(windowNetworkingTest, okWithNothingChangedSetsNoKey) {
  auto w = open();
  w->ok_but->click();
  EXPECT_TRUE(w->isClosed());
  EXPECT_TRUE(counter.heard.isEmpty());
  EXPECT_TRUE(alerts.isEmpty());
}

// Cancel and the close box drop everything collected; the store and its file stay as they were.
TEST_F(windowNetworkingTest, cancelAndCloseBoxDropTheChanges) {
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox);
    const QByteArray before = storedFile();
    auto w = open();
    w->listenPort_txt->setText("5000");
    w->server_chk->click();
    w->useUDPscanning_chk->click();
    w->adminNames_txt->setText("Mallory");
    w->factory_but->click();
    if (closeBox)
      w->close();
    else
      w->cancel_but->click();
    EXPECT_TRUE(w->isClosed());
    EXPECT_TRUE(counter.heard.isEmpty());
    EXPECT_EQ(storedFile(), before);
  }
}

// Factory Defaults stages the defaults of every key but the pass phrase and the administrators,
// which stay as they are (an edit of the administrators made before stays staged).
TEST_F(windowNetworkingTest, factoryDefaultsKeepThePassPhraseAndTheAdministrators) {
  for (const char* adminEdit : {"", "Cy"}) {
    SCOPED_TRACE(adminEdit);
    store->set("netPass", "office secret");
    store->set("adminNames", "Ann;Bob");
    store->set("useEncryption", false);
    store->set("routing", "srv");
    store->set("maxHops", int32_t{9});
    store->set("scheduleScan", true);
    store->set("scheduleScanTimelength", 3.0);
    store->set("listenPort", 5000.0);
    store->set("server", true);
    store->set("IPscanningActive", true);
    store->set("IPscanningRangeList", "10.0.0.1-1:3484:t=");
    counter.heard.clear();
    auto w = open();
    if (*adminEdit) w->adminNames_txt->setText(adminEdit);
    const int serverTests = host.serverTests;
    host.serverNearby = true;
    w->factory_but->click();
    // The defaults show, the server test ran again and found a server nearby.
    EXPECT_EQ(w->listenPort_txt->text(), "3484");
    EXPECT_TRUE(w->useUDPscanning_chk->isChecked());
    EXPECT_FALSE(w->useIPscanning_chk->isChecked());
    EXPECT_FALSE(w->editScanList_but->isEnabled());
    EXPECT_FALSE(w->server_chk->isChecked());
    EXPECT_FALSE(w->server_chk->isEnabled());
    EXPECT_EQ(host.serverTests, serverTests + 1);
    EXPECT_EQ(w->IPscanRangeList, "");
    EXPECT_EQ(w->IPscanTimeout, 2);
    EXPECT_EQ(w->IPscanMaxConn, 50);
    EXPECT_EQ(w->adminNames_txt->text(), *adminEdit ? adminEdit : "Ann;Bob");
    EXPECT_TRUE(counter.heard.isEmpty());
    w->ok_but->click();
    ASSERT_TRUE(w->isClosed());
    const auto stored = reloaded();
    EXPECT_EQ(stored->get("netPass"), variant("office secret"));
    EXPECT_EQ(stored->get("adminNames"), variant(*adminEdit ? adminEdit : "Ann;Bob"));
    aHash defaults;
    stored->getDefaults(defaults);
    for (const QString& key : networkingKeys()) {
      if (key == "netPass" || key == "adminNames") continue;
      EXPECT_EQ(stored->get(key), defaults.get(key)) << key.toStdString();
    }
    // The schedule's own keys have no default and are left alone.
    EXPECT_EQ(stored->get("scheduleScanTimelength"), variant(3.0));
    EXPECT_FALSE(counter.heard.contains("netPass=office secret"));
    EXPECT_EQ(counter.heard.size(), networkingKeys().size() - (*adminEdit ? 1 : 2));
  }
}

// Each administrator must be a user name; blanks around names and empty pieces go.
TEST_F(windowNetworkingTest, administratorsAreCheckedByTheNameRule) {
  const QString longName(64, u'a');
  const struct {
    QString text;
    const char* stored;  // null: refused
  } cases[] = {
      {"Ann;Bob Smith", "Ann;Bob Smith"},
      {" Ann ; ;O'Neil-Jones, Jr.;", "Ann;O'Neil-Jones, Jr."},
      {";", ""},
      {"", ""},
      {QString(63, u'a'), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      {"Ann;" + longName, nullptr},
      {"Zoë", nullptr},
      {"Ann|Bob", nullptr},
      {"Ann;Bob\tSmith", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    store->setSave("adminNames", "Old");
    alerts.clear();
    auto w = open();
    w->adminNames_txt->setText(c.text);
    w->ok_but->click();
    EXPECT_EQ(w->isClosed(), c.stored != nullptr);
    if (c.stored) {
      EXPECT_TRUE(alerts.isEmpty());
      EXPECT_EQ(reloaded()->get("adminNames").toString(), c.stored);
    } else {
      EXPECT_EQ(alerts, QStringList{"Invalid name."});
      EXPECT_EQ(reloaded()->get("adminNames").toString(), "Old");
      EXPECT_EQ(store->get("adminNames").toString(), "Old");
    }
  }
}

// The port field takes digits only; the names field what names are made of, and ";" between them.
TEST_F(windowNetworkingTest, fieldsRefuseWhatTheyCannotHold) {
  auto w = open();
  const struct {
    editFieldUndoableKeyChecker* field;
    const char* typed;
    const char* kept;
  } cases[] = {
      {w->listenPort_txt, "5a0-0 0", "5000"},
      {w->adminNames_txt, "Ann|; Bob_2\t", "Ann; Bob2"},
  };
  for (const auto& c : cases) {
    c.field->setText("");
    c.field->setFocus();
    QTest::keyClicks(c.field, QString::fromUtf8(c.typed));
    EXPECT_EQ(c.field->text(), c.kept) << c.field->objectName().toStdString();
  }
}

// Turning scanning on with nothing to scan asks for the list at once; a confirmed list records
// all three of its keys, a cancelled one nothing.
TEST_F(windowNetworkingTest, scanListIsAskedForAndRecorded) {
  for (bool confirm : {true, false}) {
    SCOPED_TRACE(confirm);
    editorSaw.clear();
    editorParents.clear();
    confirmScanList = confirm;
    auto w = open();
    EXPECT_FALSE(w->editScanList_but->isEnabled());
    w->useIPscanning_chk->click();
    ASSERT_EQ(editorSaw, QStringList{"|2|50"});
    EXPECT_EQ(editorParents, QList<QWidget*>{w.get()});
    EXPECT_TRUE(w->editScanList_but->isEnabled());
    EXPECT_EQ(w->changes.get("IPscanningActive"), variant(true));
    EXPECT_EQ(w->changes.len(), confirm ? 4 : 1);
    if (confirm) {
      EXPECT_EQ(w->changes.get("IPscanningRangeList"), variant(editedRanges));
      EXPECT_EQ(w->changes.get("IPscanningTimeout"), variant(int32_t{9}));
      EXPECT_EQ(w->changes.get("IPscanningMaxConnections"), variant(int32_t{12}));
      // The next edit starts from what was confirmed; off and on again asks no more.
      w->editScanList_but->click();
      EXPECT_EQ(editorSaw.last(), editedRanges + "|9|12");
      w->useIPscanning_chk->click();
      EXPECT_FALSE(w->editScanList_but->isEnabled());
      w->useIPscanning_chk->click();
      EXPECT_EQ(editorSaw.size(), 2);
    }
  }
}

TEST_F(windowNetworkingTest, withoutServiceDiscoveryTheBoxShowsButIsShut) {
  store->set("useBonjour", true);
  host.bonjourMissing = true;
  auto w = open();
  EXPECT_FALSE(w->Bonjour_chk->isEnabled());
  EXPECT_TRUE(w->Bonjour_chk->isChecked());
  w->factory_but->click();
  EXPECT_FALSE(w->Bonjour_chk->isEnabled());
}

// As in a dialog: Return confirms, also from a field (whose filter would refuse it), and Escape
// cancels.
TEST_F(windowNetworkingTest, returnConfirmsAndEscapeCancels) {
  const struct {
    Qt::Key key;
    bool applied;
  } cases[] = {{Qt::Key_Return, true}, {Qt::Key_Enter, true}, {Qt::Key_Escape, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    counter.heard.clear();
    auto w = open();
    w->show();
    QApplication::setActiveWindow(w.get());
    w->adminNames_txt->setText("Ann");
    w->adminNames_txt->setFocus();
    QTest::keyClick(w->adminNames_txt, c.key);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->isClosed(); }, kOutcomeWaitMs));
    EXPECT_EQ(counter.heard, c.applied ? QStringList{"adminNames=Ann"} : QStringList());
  }
}

TEST_F(windowNetworkingTest, theWindowCutsOffNoneOfItsTexts) {
  store->set("IPscanningActive", true);
  store->set("adminNames", "Ann;Bob Smith");
  auto w = open();
  w->show();
  EXPECT_EQ(clippedTexts(*w), QStringList());
  // The design's order from top to bottom, nothing beside the group box's frame.
  const QRect frame = w->GroupBox2->geometry();
  const QWidget* framed[] = {w->useUDPscanning_chk, w->useIPscanning_chk, w->editScanList_but,
                             w->Bonjour_chk};
  for (const QWidget* inside : framed)
    EXPECT_TRUE(frame.contains(inside->geometry()))
        << inside->objectName().toStdString() << " "
        << describeRect(inside->geometry()).toStdString() << " in "
        << describeRect(frame).toStdString();
  EXPECT_LT(w->listenPort_txt->geometry().bottom(), frame.top());
  EXPECT_LT(frame.bottom(), w->server_chk->geometry().top());
  EXPECT_LT(w->server_chk->geometry().bottom(), w->directToServer_chk->geometry().top());
  EXPECT_LT(w->adminNames_txt->geometry().bottom(), w->ok_but->geometry().top());
}

}  // namespace
}  // namespace quillet
