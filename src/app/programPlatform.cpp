#include "app/programPlatform.h"

#include <time.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include "app/WindowXJInternalError.h"
#include "app/appResources.h"
#include "app/logWindowAdapter.h"
#include "archive/WindowArchives.h"
#include "archive/archiveParts.h"
#include "core/PreferencesStuff.h"
#include "core/SystemAlerts.h"
#include "core/betaStuff.h"
#include "core/singleInstance.h"
#include "core/tickClock.h"
#include "core/ui/ProcessDeclares.h"
#include "mainwindow/WindowMain.h"
#include "users/WindowEditNamePassword.h"
#include "users/WindowEnterPassword.h"
#include "users/WindowName.h"
#include "users/WindowNeedPassword.h"

namespace quillet {

programPlatform::programPlatform(const QStringList& arguments, const QString& version)
    : version(version) {
  parseArguments(arguments, autostart, rebuild, files);
}

programPlatform::~programPlatform() = default;

void programPlatform::parseArguments(const QStringList& arguments, bool& autostart, bool& rebuild,
                                     QStringList& files) {
  bool optionsEnd = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (!optionsEnd && argument == QLatin1String("--")) {
      optionsEnd = true;
    } else if (!optionsEnd && argument == QLatin1String("--autostart")) {
      autostart = true;
    } else if (!optionsEnd && argument == QLatin1String("--rebuild")) {
      rebuild = true;
    } else if (!optionsEnd && argument.startsWith(u'-')) {
      // Options of other programs (Qt's own are taken out before we see the list) are ignored.
    } else {
      files << QDir::current().absoluteFilePath(argument);
    }
  }
}

bool programPlatform::otherCopyRunning(const QString& storageFolder, const QStringList& handed) {
  if (!oneCopy) {
    oneCopy = std::make_unique<singleInstance>(storageFolder);
    QObject::connect(oneCopy.get(), &singleInstance::showRequested, oneCopy.get(),
                     betaStuff::guardedSlot([this](const QStringList& later) {
                       if (onShowRequested) onShowRequested(later);
                     }));
  }
  return oneCopy->macProcessSameCreatorRunning(QStringLiteral("VQEX"), handed);
}

QString programPlatform::dataFolder() { return PreferencesStuff::preferencesGetOSDataFolder(); }

QString programPlatform::appSupportFolder() {
  return PreferencesStuff::preferencesGetOSAppSupportFolder();
}

QString programPlatform::applicationFile() { return QCoreApplication::applicationFilePath(); }

int64_t programPlatform::systemTicks() {
  // Time since the system started, sleep included, as the login start's three minutes count.
  timespec now{};
  if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
  return int64_t(now.tv_sec) * tickClock::perSecond +
         int64_t(now.tv_nsec) * tickClock::perSecond / 1000000000;
}

serverAddresses programPlatform::addresses() { return serverAddresses::program(); }

bool programPlatform::askName(QString& name, const QString& title) {
  WindowName dialog(appResources::logoBig());
  return dialog.init(name, title);
}

bool programPlatform::askYesNo(const QString& message, const QString& explanation) {
  return SystemAlerts::SystemAlert(SystemAlerts::noteAlert, message, explanation, false);
}

void programPlatform::showCaution(const QString& message, const QString& explanation) {
  SystemAlerts::SystemAlert(SystemAlerts::cautionAlert, message, explanation);
}

void programPlatform::showNotice(const QString& message, const QString& explanation) {
  // Told while the person goes on with what they do: it blocks no window and takes no keyboard.
  auto* box = new QMessageBox(QMessageBox::Information, QApplication::applicationDisplayName(),
                              message, QMessageBox::Ok);
  box->setInformativeText(explanation);
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setAttribute(Qt::WA_ShowWithoutActivating);
  box->setWindowModality(Qt::NonModal);
  box->show();
}

void programPlatform::showInternalError(const QString& report) {
  WindowXJInternalError::show(report);
}

bool programPlatform::needPasswordNotice() {
  WindowNeedPassword dialog(appResources::logoBig());
  return dialog.init();
}

bool programPlatform::editNamePassword(userIdentity& identity,
                                       const std::function<bool(const QString&)>& validName) {
  WindowEditNamePassword dialog(validName);
  return dialog.init(identity);
}

std::unique_ptr<unlockPrompt> programPlatform::makeUnlockPrompt() {
  return std::make_unique<WindowEnterPassword>(appResources::logoBig());
}

std::unique_ptr<logWindowView> programPlatform::makeLogWindow(logger& log, preferences& prefs,
                                                              preferences& winStates,
                                                              const QString& shown) {
  // No log file read: what it held at start-up is in `shown` already, with what came since.
  auto window = std::make_unique<WindowLog>(log, prefs, winStates, QString());
  window->log_txt->insertText(shown);
  return std::make_unique<logWindowAdapter>(std::move(window));
}

std::unique_ptr<archiveWindowView> programPlatform::makeArchiveWindow(const archiveParts& parts) {
  return std::make_unique<WindowArchives>(parts.host, parts.prefs, parts.winStates, parts.folders,
                                          parts.messenger);
}

std::unique_ptr<mainWindowView> programPlatform::makeMainWindow(mainWindowHost& host) {
  return std::make_unique<WindowMain>(host);
}

void programPlatform::showHideApp(bool visible) { ProcessDeclares::ProcessShowHideApp(visible); }

void programPlatform::requestQuit() {
  // Queued, so that a request made before the event loop runs ends it as soon as it starts. Qt's
  // quit closes every window first, so that each does its work at closing, and is given up when
  // one refuses; but a quit asked for here is certain (the good-bye said, the server closed), so
  // the loop then ends all the same.
  QTimer::singleShot(0, qApp, [] {
    QCoreApplication::quit();
    QCoreApplication::exit(0);
  });
}

}  // namespace quillet
