#pragma once
// What the application object needs of the machine and of the windows it does not own the code
// of: the launch options, the clocks, the other running copy, the dialogs of the start-up and the
// windows it makes. The program passes one over the real desktop (programPlatform); tests pass
// fakes, so the start-up, the reactions and the callbacks run without a display, a clock that
// moves by itself, or a network other than loopback.
//
// Event-loop thread only.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "transport/XJserver.h"

namespace quillet {

class mainWindowHost;
class mainWindowView;
class archiveWindowView;
struct archiveParts;
class logWindowView;
class logger;
class preferences;
class unlockPrompt;
class userIdentity;

class appPlatform {
 public:
  virtual ~appPlatform() = default;

  // --- launch -------------------------------------------------------------------------------
  // The program was started with the store repair asked for (--rebuild).
  virtual bool rebuildRequested() = 0;
  // Another copy of the program runs for this user: it has been handed `files` and asked to
  // show itself. When false, this copy now holds the one-copy lock and hears later launches.
  virtual bool otherCopyRunning(const QString& storageFolder, const QStringList& files) = 0;
  // The files named on the command line (to attach), made absolute.
  virtual QStringList launchFiles() = 0;
  // The program was started at login (--autostart).
  virtual bool launchedAtLogin() = 0;

  // --- folders and version ------------------------------------------------------------------
  // The folder that holds the storage folder "Quillet 5" (the user's data folder).
  virtual QString dataFolder() = 0;
  // The folder that holds the shared destination list.
  virtual QString appSupportFolder() = 0;
  // The program's short version text ("5.0.0").
  virtual QString shortVersion() = 0;
  // The program's own file (for the login items).
  virtual QString applicationFile() = 0;

  // --- time ---------------------------------------------------------------------------------
  // Ticks (sixtieths of a second) since the system started.
  virtual int64_t systemTicks() = 0;

  // --- network ------------------------------------------------------------------------------
  // Where the server listens and announces: every interface in the program, a loopback address
  // in tests.
  virtual serverAddresses addresses() = 0;

  // --- dialogs ------------------------------------------------------------------------------
  // The first-run name dialog: true with `name` set when accepted.
  virtual bool askName(QString& name, const QString& title) = 0;
  // A question with Yes (true) and No.
  virtual bool askYesNo(const QString& message, const QString& explanation) = 0;
  // A warning with one button.
  virtual void showCaution(const QString& message, const QString& explanation) = 0;
  // A notice that nothing waits on: it holds neither the other windows' input nor the keyboard
  // (the program's own platform shows it without blocking; elsewhere it is a caution).
  virtual void showNotice(const QString& message, const QString& explanation) {
    showCaution(message, explanation);
  }
  // The internal-error window with the exception reporter's text of a bug, modally; the reporter
  // ends the program once it is closed.
  virtual void showInternalError(const QString& report) = 0;

  // "Please set up a password to use this feature", modally: true for OK.
  virtual bool needPasswordNotice() = 0;
  // The name-and-password dialog over `identity`, modally: true when OK wrote the changes.
  // `validName` tells whether a new name may be taken.
  virtual bool editNamePassword(userIdentity& identity,
                                const std::function<bool(const QString&)>& validName) = 0;

  // --- windows ------------------------------------------------------------------------------
  virtual std::unique_ptr<unlockPrompt> makeUnlockPrompt() = 0;
  // The log window over `log`, its level stored in `prefs` and its place in `winStates`,
  // showing `shown` (the log as it would stand in a window made at start-up).
  virtual std::unique_ptr<logWindowView> makeLogWindow(logger& log, preferences& prefs,
                                                       preferences& winStates,
                                                       const QString& shown) = 0;
  virtual std::unique_ptr<archiveWindowView> makeArchiveWindow(const archiveParts& parts) = 0;
  // The main window, which asks the application for what it needs through `host`.
  virtual std::unique_ptr<mainWindowView> makeMainWindow(mainWindowHost& host) = 0;
  // Whether the program's own small windows (the rebuild's) are shown; tests answer no.
  virtual bool showsWindows() { return true; }

  // --- the process --------------------------------------------------------------------------
  // Hides (false) or shows (true) the whole program.
  virtual void showHideApp(bool visible) = 0;
  // Asks the event loop to end once it next runs, whatever windows are open: the quit is
  // certain by then.
  virtual void requestQuit() = 0;
};

}  // namespace quillet
