/*
 * Tests the firewall warning and the property-list reader beneath it. The firewall cases write a
 * settings file into a temporary folder, run checkFirewall on it and look at the alerts, which a
 * presenter set by the fixture collects. The other tests use plistFile and plistStuff directly:
 * conversion of elements, input that yields no pairs, parsing into a filled dictionary, and the
 * limit on nesting. kHead leaves its plist element open, so the text joined to it has to close it.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/firewallCheck.h"
#include "app/plistFile.h"
#include "app/plistStuff.h"
#include "core/SystemAlerts.h"
#include "core/exceptions.h"
#include "core/testFiles.h"

namespace quillet {
namespace {

const QByteArray kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";

// A firewall settings file: the state and the rules, each rule as enable and its port entries.
QByteArray firewallFile(bool on, const QList<std::pair<int, QByteArray>>& rules) {
  // `ports` goes in as raw XML, so a case chooses both the kind of element and the number of
  // entries.
  QByteArray xml = kHead + "<dict>\n<key>state</key>" + (on ? "<true/>" : "<false/>") +
                   "\n<key>firewall</key>\n<dict>\n";
  // Numbered keys keep the rules apart, since a repeated key would replace the earlier rule: two
  // rules become rule1 and rule2.
  int n = 0;
  for (const auto& [enable, ports] : rules)
    xml += "<key>rule" + QByteArray::number(++n) + "</key><dict><key>enable</key><integer>" +
           QByteArray::number(enable) + "</integer><key>port</key><array>" + ports +
           "</array></dict>\n";
  return xml + "</dict>\n</dict>\n</plist>\n";
}

class firewallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The presenter holds `this`, so TearDown has to put the previous one back before the fixture
    // goes. The 1 it returns is not looked at by checkFirewall.
    previous = SystemAlerts::setAlertPresenter([this](const SystemAlerts::alertRequest& r) {
      alerts.push_back(r);
      return 1;
    });
  }
  void TearDown() override { SystemAlerts::setAlertPresenter(previous); }

  // Writes under the name checkFirewall itself looks for, so one folder serves the cases in turn.
  void check(const QByteArray& settings, int32_t port = 3484) {
    testFiles::writeFile(dir.filePath(firewallCheck::firewallFileName), settings);
    firewallCheck::checkFirewall(port, dir.path());
  }

  QTemporaryDir dir;
  std::vector<SystemAlerts::alertRequest> alerts;
  SystemAlerts::alertPresenter previous;
};

// "range" is silent because 3484-3490 is read as 3484. "other port" warns because 348 is a
// different number and x3484 does not begin with one. The last two cases give no state at the top
// level, which counts as a firewall that is off.
TEST_F(firewallTest, warnsOnlyWhenTheFirewallIsOnAndNoEnabledRuleOpensThePort) {
  const struct {
    const char* what;
    QByteArray settings;
    bool warns;
  } cases[] = {
      {"off", firewallFile(false, {{0, "<string>80</string>"}}), false},
      {"text port", firewallFile(true, {{1, "<string>3484</string>"}}), false},
      {"number port", firewallFile(true, {{1, "<integer>3484</integer>"}}), false},
      {"range", firewallFile(true, {{1, "<string>22</string><string>3484-3490</string>"}}), false},
      {"second rule",
       firewallFile(true, {{1, "<string>22</string>"}, {1, "<string>3484</string>"}}), false},
      {"rule disabled", firewallFile(true, {{0, "<string>3484</string>"}}), true},
      {"other port", firewallFile(true, {{1, "<string>348</string><string>x3484</string>"}}), true},
      {"no rules", firewallFile(true, {}), true},
      {"top is an array", kHead + "<array><true/></array></plist>", false},
      {"no property list", "state = on", false},
  };
  for (const auto& c : cases) {
    // One fixture serves the whole table, so an alert of the case before would be counted again.
    alerts.clear();
    check(c.settings);
    EXPECT_EQ(alerts.size(), c.warns ? 1u : 0u) << c.what;
  }
}

TEST_F(firewallTest, theWarningNamesThePort) {
  check(firewallFile(true, {{0, "<string>3484</string>"}}), 3484);
  // Stops the test when nothing was collected, as alerts[0] would then read past the end.
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].type, SystemAlerts::cautionAlert);
  EXPECT_EQ(alerts[0].message, "Your firewall is disabling Quillet!");
  EXPECT_EQ(alerts[0].explanation,
            "Please change your Firewall settings by going to the \"Sharing\" panel of your "
            "System Preferences and adding an entry to allow communication on port 3484");
  EXPECT_TRUE(alerts[0].buttons.isEmpty());
}

TEST_F(firewallTest, missingFolderOrFileAndThisSystemFindNothing) {
  firewallCheck::checkFirewall(3484, dir.filePath("nowhere"));
  // The folder exists but holds no settings file: each test has a fixture, and so a temporary
  // folder, of its own.
  firewallCheck::checkFirewall(3484, dir.path());
  firewallCheck::checkFirewall(3484);
  EXPECT_TRUE(firewallCheck::machinePreferencesFolder().isEmpty());
  EXPECT_TRUE(alerts.empty());
}

TEST(plistFile, convertsEveryKindOfElement) {
  QTemporaryDir dir;
  const QString file = dir.filePath("x.plist");
  testFiles::writeFile(file, kHead +
                                 "<dict><key>s</key><string>caf\xc3\xa9 &amp; co</string>"
                                 "<key>i</key><integer>-42</integer>"
                                 "<key>r</key><real>2</real>"
                                 "<key>f</key><false/>"
                                 "<key>when</key><date>2020-01-01T00:00:00Z</date>"
                                 "<key>blob</key><data>AAEC</data>"
                                 "<key>a</key><array><integer>1</integer><array><string>in"
                                 "</string></array><dict><key>k</key><true/></dict></array>"
                                 "<key>after</key><string>still read</string>"
                                 "</dict></plist>");
  plistFile p(file);
  // The date and the data read as nil yet keep their keys, so they count among the eight pairs.
  EXPECT_EQ(p.count(), 8);
  EXPECT_EQ(p.key(0), "s");
  EXPECT_EQ(p.value("s"), variant(QString::fromUtf8("caf\xc3\xa9 & co")));
  EXPECT_EQ(p.value("i"), variant(int32_t(-42)));
  // The element decides the type, not the look of the number: a real of 2 is a double, while an
  // integer becomes an int32_t.
  EXPECT_EQ(p.value("r"), variant(2.0));
  EXPECT_EQ(p.value("f"), variant(false));
  EXPECT_TRUE(p.value("when").isNil());
  EXPECT_TRUE(p.value("blob").isNil());
  // This key follows the nested array and dictionary, so it is found only if the reader leaves
  // them at the right place.
  EXPECT_EQ(p.value("after"), variant("still read"));
  const auto a = p.value("a").as<plistArray>();
  ASSERT_TRUE(a);
  ASSERT_EQ(a->items.len(), 3);
  EXPECT_EQ(a->items.get(0), variant(int32_t(1)));
  EXPECT_EQ(a->items.get(1).as<plistArray>()->items.get(0), variant("in"));
  EXPECT_EQ(a->items.get(2).as<plistDictionary>()->d.lookup("k"), variant(true));
  EXPECT_THROW(p.value("missing"), KeyNotFoundException);
}

TEST(plistFile, missingFileOrOtherTopLevelGivesNoPairs) {
  QTemporaryDir dir;
  EXPECT_EQ(plistFile(dir.filePath("none")).count(), 0);
  testFiles::writeFile(dir.filePath("array"), kHead + "<array><string>a</string></array></plist>");
  EXPECT_EQ(plistFile(dir.filePath("array")).count(), 0);
}

TEST(plistStuff, parsingIntoADictionaryReplacesItsKeysAndKeepsOthers) {
  QXmlStreamReader reader(
      QByteArray("<dict><key>a</key><integer>2</integer>"
                 "<key>b</key><string>new</string></dict>"));
  // Moves the reader onto the dict element, where the parsing starts.
  ASSERT_TRUE(reader.readNextStartElement());
  auto target = std::make_shared<plistDictionary>();
  target->d.set("b", QString("old"));
  target->d.set("c", true);
  plistStuff::ParseCFDictionaryMBS(reader, target);
  // Three and not four: b is on both sides and takes the new value, a is added, and c stays
  // because the text does not name it.
  EXPECT_EQ(target->d.Count(), 3);
  EXPECT_EQ(target->d.lookup("b"), variant("new"));
  EXPECT_EQ(target->d.lookup("c"), variant(true));
}

TEST(plistStuff, nestingBeyondTheLimitReadsAsNil) {
  QByteArray deep;
  for (int i = 0; i < 200; ++i) deep += "<array>";
  for (int i = 0; i < 200; ++i) deep += "</array>";
  const auto top = plistStuff::parsePlist(kHead + deep + "</plist>").as<plistArray>();
  ASSERT_TRUE(top);
  int depth = 0;
  // Goes down while an array holds exactly one item. Without a limit the count would reach 199, as
  // the innermost of the 200 arrays is empty.
  for (auto a = top; a && a->items.len() == 1; a = a->items.get(0).as<plistArray>()) ++depth;
  EXPECT_LE(depth, plistStuff::maxDepth + 1);
}

}  // namespace
}  // namespace quillet
