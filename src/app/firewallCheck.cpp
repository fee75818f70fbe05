/*
 * Reads a firewall property list and raises a caution alert when it leaves the given port closed.
 * checkFirewall settles whether there is a file to read, portBlocked walks its rules, and
 * ruleOpens judges one rule. A file without a true state ends the check in silence.
 */
#include "app/firewallCheck.h"

#include <QDir>
#include <QFileInfo>

#include "app/plistFile.h"
#include "app/plistStuff.h"
#include "core/SystemAlerts.h"
#include "core/stringUtilities.h"

namespace quillet::firewallCheck {

namespace {

// A settings file we can walk; value() of plistFile throws for a missing key, and a file that
// lacks a key is read here as not saying anything.
class firewallSettings : public plistFile {
 public:
  using plistFile::plistFile;
  variant lookup(const QString& key) const { return myD.lookup(key); }
};

bool ruleOpens(const plistDictionary& rule, int32_t port) {
  if (rule.d.lookup(QStringLiteral("enable")).toInt() != 1) return false;
  const auto ports = rule.d.lookup(QStringLiteral("port")).as<plistArray>();
  // A rule without a list of ports opens nothing; the caller goes on to the next rule.
  if (!ports) return false;
  for (int32_t i = 0; i <= ports->items.ubound(); ++i) {
    // The leading number of each entry: "3484" and "3484-3490" both give 3484.
    if (int64_t(stringUtilities::val(ports->items.get(i).toString())) == port) return true;
  }
  return false;
}

}  // namespace

QString machinePreferencesFolder() { return QString(); }

bool portBlocked(const QString& file, int32_t port) {
  const firewallSettings settings(file);
  const variant state = settings.lookup(QStringLiteral("state"));
  if (!state.toBool()) return false;
  const auto rules = settings.lookup(QStringLiteral("firewall")).as<plistDictionary>();
  // The firewall is on and has no dictionary of rules, so nothing can open the port.
  if (!rules) return true;
  for (qsizetype i = 0; i < rules->d.Count(); ++i) {
    const auto rule = rules->d.ValueAt(i).as<plistDictionary>();
    // One enabled rule is enough, and entries that are no dictionary are passed over.
    if (rule && ruleOpens(*rule, port)) return false;
  }
  return true;
}

void checkFirewall(int32_t port, const QString& preferencesFolder) {
  if (preferencesFolder.isEmpty() || !QFileInfo(preferencesFolder).isDir()) return;
  const QString file = QDir(preferencesFolder).filePath(QString::fromLatin1(firewallFileName));
  if (!QFileInfo::exists(file) || !portBlocked(file, port)) return;
  // The text holds a single $, which gives way to the number: 3484 ends it with "port 3484".
  SystemAlerts::SystemAlert(
      SystemAlerts::cautionAlert, QStringLiteral("Your firewall is disabling Quillet!"),
      QStringLiteral("Please change your Firewall settings by going to the \"Sharing\" panel of "
                     "your System Preferences and adding an entry to allow communication on "
                     "port $")
          .replace(QLatin1Char('$'), QString::number(port)));
}

}  // namespace quillet::firewallCheck
