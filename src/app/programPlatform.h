#pragma once
// The appPlatform of the running program: the command line, the user's folders, the system's
// uptime, the one-copy lock, every network interface, and the windows.
//
// Command line: --autostart (started by the desktop at login), --rebuild (repair the message
// stores before anything listens), and any number of files to attach.
#include <QStringList>
#include <functional>
#include <memory>

#include "app/appPlatform.h"

namespace quillet {

class singleInstance;

class programPlatform : public appPlatform {
 public:
  // `arguments` as the program got them, the program's name first.
  programPlatform(const QStringList& arguments, const QString& version);
  ~programPlatform() override;

  // Told when a later launch hands over its files and asks this copy to show itself.
  std::function<void(const QStringList& files)> onShowRequested;

  bool rebuildRequested() override { return rebuild; }
  bool otherCopyRunning(const QString& storageFolder, const QStringList& files) override;
  QStringList launchFiles() override { return files; }
  bool launchedAtLogin() override { return autostart; }
  QString dataFolder() override;
  QString appSupportFolder() override;
  QString shortVersion() override { return version; }
  QString applicationFile() override;
  int64_t systemTicks() override;
  serverAddresses addresses() override;
  bool askName(QString& name, const QString& title) override;
  bool askYesNo(const QString& message, const QString& explanation) override;
  void showCaution(const QString& message, const QString& explanation) override;
  void showNotice(const QString& message, const QString& explanation) override;
  void showInternalError(const QString& report) override;
  bool needPasswordNotice() override;
  bool editNamePassword(userIdentity& identity,
                        const std::function<bool(const QString&)>& validName) override;
  std::unique_ptr<unlockPrompt> makeUnlockPrompt() override;
  std::unique_ptr<logWindowView> makeLogWindow(logger& log, preferences& prefs,
                                               preferences& winStates,
                                               const QString& shown) override;
  std::unique_ptr<archiveWindowView> makeArchiveWindow(const archiveParts& parts) override;
  std::unique_ptr<mainWindowView> makeMainWindow(mainWindowHost& host) override;
  void showHideApp(bool visible) override;
  void requestQuit() override;

  // Reads the options and the files of a command line (the program's name first).
  static void parseArguments(const QStringList& arguments, bool& autostart, bool& rebuild,
                             QStringList& files);

 private:
  bool autostart = false;
  bool rebuild = false;
  QStringList files;
  QString version;
  std::unique_ptr<singleInstance> oneCopy;
};

}  // namespace quillet
