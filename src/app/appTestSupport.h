#pragma once
// For tests only: an appPlatform and windows that record what the application asks of them, in
// one journal, so that a test sees both what happened and in which order. Networking is bound to
// one loopback address; the storage folders live in a temporary folder.
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>

#include "app/app.h"
#include "app/appPlatform.h"
#include "app/logWindowView.h"
#include "archive/archiveWindowView.h"
#include "core/TextAttributes.h"
#include "core/ZQnetworking.h"
#include "core/betaStuff.h"
#include "core/logView.h"
#include "core/ui/uiTestApp.h"
#include "core/userIdentity.h"
#include "mainwindow/WindowMain.h"
#include "mainwindow/mainWindowView.h"
#include "messages/XJenvelope.h"
#include "users/unlockPrompt.h"

// Readable failures: texts as they are.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace quillet::appTests {

inline const QString loopbackAddress = QStringLiteral("127.0.0.2");

// A TCP port that is free on the loopback address now.
inline int32_t freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress(loopbackAddress), 0);
  return probe.serverPort();
}

inline QString styleText(const TextAttributes& style) {
  return style.font + u'/' + QString::number(style.size);
}

class fakeMainWindow : public mainWindowView {
 public:
  explicit fakeMainWindow(QStringList& journal) : journal(journal) {}
  // A plain window in its place once `hasWindow`, for the windows that open over the main window.
  QWidget* widget() override { return hasWindow ? &window : nullptr; }
  void Show() override { journal << "main.Show"; }
  void attachmentsAdd(const QStringList& files) override {
    journal << "main.attachmentsAdd " + files.join(',');
  }
  void enableOutBoxButtons() override { journal << "main.enableOutBoxButtons"; }
  void startSpellInitialize() override { journal << "main.startSpellInitialize"; }
  void setScanningVisible(bool visible) override {
    journal << QStringLiteral("main.scanning %1").arg(visible);
  }
  void addMessageTextToTranscript(const QString& from, const QString& text, const QString&,
                                  const list&, double) override {
    journal << "main.transcript " + from + ": " + text;
  }
  void setMessageTextStyle(const TextAttributes& s) override {
    journal << "main.messageTextStyle " + styleText(s);
  }
  void setDestListStyle(const TextAttributes& s) override {
    journal << "main.destListStyle " + styleText(s);
  }
  void replaceTranscriptStyle(const TextAttributes& o, const TextAttributes& n) override {
    journal << "main.replaceTranscript " + styleText(o) + " > " + styleText(n);
  }
  void replaceSpellErrorStyle(const TextAttributes& o, const TextAttributes& n) override {
    journal << "main.replaceSpellError " + styleText(o) + " > " + styleText(n);
  }
  void setSortByLastName(bool on) override { flag("sortlast", on); }
  void autoSpell(bool on) override { flag("autoSpell", on); }
  void setSelectAllRecipients(bool on) override { flag("selectAllRecipients", on); }
  void setShowTimestamps(bool on) override { flag("showTimestamps", on); }
  void setShowRecipients(bool on) override { flag("showRecipients", on); }
  void setFunniesVisState(bool on) override { flag("showFunnies", on); }
  void setReturnKeySends(bool on) override { flag("returnSends", on); }
  void setCopyPref(bool on) override { flag("copyWithStyle", on); }
  bool attachWellVisible() override { return wellShows; }
  void archiveTranscriptThen(bool atQuit, bool askNote, archiveDone done) override {
    cmdTranscriptArchive(atQuit, askNote);
    if (done) done(QString());
  }
  bool keepTranscriptForNextStart() override { return false; }
  void archiveKeptTranscript(const QString&, const QString&, const QString&,
                             archiveDone done) override {
    if (done) done(QString());
  }
  void cmdTranscriptArchive(bool atQuit, bool askNote) override {
    journal << QStringLiteral("main.archive %1 %2").arg(atQuit).arg(askNote);
  }
  void cmdTranscriptArchiveAfterBug() override { journal << "main.archiveAfterBug"; }

  bool wellShows = false;  // received attachments wait in the well
  bool hasWindow = false;
  QWidget window;

 private:
  void flag(const char* name, bool on) {
    journal << QStringLiteral("main.%1 %2").arg(QLatin1String(name)).arg(on);
  }
  QStringList& journal;
};

class fakeArchiveWindow : public archiveWindowView {
 public:
  explicit fakeArchiveWindow(QStringList& journal) : journal(journal) {}
  bool isFolderCurrent(int32_t folderID) override {
    return folderID == shownFolder || (shownFolder == 0 && folderID != 3);
  }
  void updateMessage(const QString& id) override { journal << "archive.update " + id; }
  void insertRow(const std::shared_ptr<XJenvelope>& e) override {
    journal << "archive.insert " + e->id;
  }
  void messageIDwasDeleted(const QString& id) override { journal << "archive.deleted " + id; }
  void setMessageTextStyle(const TextAttributes& s) override {
    journal << "archive.messageTextStyle " + styleText(s);
  }
  void setMessageListStyle(const TextAttributes& s) override {
    journal << "archive.messageListStyle " + styleText(s);
  }
  void replaceTranscriptStyle(const TextAttributes& o, const TextAttributes& n) override {
    journal << "archive.replaceTranscript " + styleText(o) + " > " + styleText(n);
  }
  void setCopyPref(bool on) override {
    journal << QStringLiteral("archive.copyWithStyle %1").arg(on);
  }
  QString folderCaption() override { return caption; }
  void setupFoldersMenus(const QString& folder) override {
    journal << "archive.setupFoldersMenus " + folder;
  }
  void doEmptyTrash() override { journal << "archive.emptyTrash"; }
  void cmdLoadFolder(const QString& folder) override {
    journal << "archive.load " + folder;
    caption = folder;
  }

  int32_t shownFolder = 1;
  QString caption = QStringLiteral("In");

 private:
  QStringList& journal;
};

class fakeLogWindow : public logWindowView, public logView {
 public:
  explicit fakeLogWindow(QStringList& journal) : journal(journal) {}
  logView& logField() override { return *this; }
  void insertText(const QString& t) override {
    journal << "log.insert";
    content += t;
  }
  QString text() const override { return content; }
  void setText(const QString& t) override { content = t; }
  QString content;

 private:
  QStringList& journal;
};

class fakeUnlockPrompt : public unlockPrompt {
 public:
  fakeUnlockPrompt(QStringList& journal, std::function<bool()> answer)
      : journal(journal), answer(std::move(answer)) {}
  bool checkPassword(userIdentity&) override {
    journal << "prompt.checkPassword";
    return answer ? answer() : false;
  }
  bool Visible() override { return false; }

 private:
  QStringList& journal;
  std::function<bool()> answer;
};

class fakePlatform : public appPlatform {
 public:
  fakePlatform() : savedHooks(betaStuff::hooks()) {
    uiTestApp();
    // A bug's report ends the program. Here that end is counted instead: the real one would
    // tell every event loop of the test process to return, so that each modal dialog of the
    // tests that follow would close before it was shown.
    betaStuff::hooks().quit = [this] { ++programEnds; };
    // The first run writes the autostart entry; keep it, like everything else, in the test's
    // own folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(QStringLiteral("config"))));
    QDir().mkpath(data());
    QDir().mkpath(support());
  }

  // Windows the start-up showed on its own (the notice of unplayable sounds on a first run
  // without audio) would stay up for the tests that follow.
  ~fakePlatform() override {
    for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    betaStuff::hooks() = savedHooks;
  }

  QString data() const { return folder.filePath(QStringLiteral("data")); }
  QString support() const { return folder.filePath(QStringLiteral("support")); }
  QString storage() const { return QDir(data()).filePath(QStringLiteral("Quillet 5")); }
  QString dataFolderPath() const { return QDir(storage()).filePath(QStringLiteral("Data")); }

  // Puts a networking file in place before the start-up: a free loopback port, no UDP.
  int32_t seedNetworking() {
    QDir().mkpath(dataFolderPath());
    ZQnetworking networking(dataFolderPath());
    const int32_t port = freePort();
    networking.set(QStringLiteral("listenPort"), port);
    networking.set(QStringLiteral("useUDPscan"), false);
    networking.save();
    return port;
  }

  // Makes the identity of an earlier run, so that no name is asked.
  void seedIdentity(const QString& name, const std::function<void(userIdentity&)>& more = {}) {
    QDir().mkpath(dataFolderPath());
    userIdentity identity(dataFolderPath(), [name](QString& n, const QString&) {
      n = name;
      return true;
    });
    if (more) more(identity);
    identity.save();
  }

  bool rebuildRequested() override { return rebuild; }
  bool showsWindows() override { return false; }
  bool otherCopyRunning(const QString&, const QStringList&) override {
    journal << "otherCopyRunning";
    return otherCopy;
  }
  QStringList launchFiles() override { return files; }
  bool launchedAtLogin() override { return atLogin; }
  QString dataFolder() override { return data(); }
  QString appSupportFolder() override { return support(); }
  QString shortVersion() override { return version; }
  QString applicationFile() override { return QStringLiteral("/usr/bin/quillet"); }
  int64_t systemTicks() override { return ticks; }
  serverAddresses addresses() override { return serverAddresses::loopback(loopbackAddress); }
  bool askName(QString& name, const QString&) override {
    journal << "askName";
    if (nameAnswer.isEmpty()) return false;
    name = nameAnswer;
    return true;
  }
  bool askYesNo(const QString& message, const QString&) override {
    journal << "askYesNo " + message;
    return yes;
  }
  void showCaution(const QString& message, const QString&) override {
    journal << "caution " + message;
  }
  void showInternalError(const QString& report) override { journal << "internalError " + report; }
  bool needPasswordNotice() override {
    journal << "needPasswordNotice";
    return false;
  }
  bool editNamePassword(userIdentity&, const std::function<bool(const QString&)>&) override {
    journal << "editNamePassword";
    return false;
  }
  std::unique_ptr<unlockPrompt> makeUnlockPrompt() override {
    journal << "makeUnlockPrompt";
    return std::make_unique<fakeUnlockPrompt>(journal, unlockAnswer);
  }
  std::unique_ptr<logWindowView> makeLogWindow(logger&, preferences&, preferences&,
                                               const QString& shown) override {
    journal << "makeLogWindow";
    auto w = std::make_unique<fakeLogWindow>(journal);
    w->content = shown;
    logWindow = w.get();
    return w;
  }
  std::unique_ptr<archiveWindowView> makeArchiveWindow(const archiveParts&) override {
    journal << "makeArchiveWindow";
    auto w = std::make_unique<fakeArchiveWindow>(journal);
    archiveWindow = w.get();
    return w;
  }
  std::unique_ptr<mainWindowView> makeMainWindow(mainWindowHost&) override {
    journal << "makeMainWindow";
    if (onMainWindow) onMainWindow();
    return std::make_unique<fakeMainWindow>(journal);
  }
  void showHideApp(bool visible) override {
    journal << QStringLiteral("showHideApp %1").arg(visible);
  }
  void requestQuit() override { journal << "requestQuit"; }

  const betaStuff::betaHooks savedHooks;  // as they were before, put back when this goes
  QTemporaryDir folder;
  QStringList journal;
  int programEnds = 0;  // the ends a bug's report asked for
  bool rebuild = false;
  QStringList files;  // named at launch
  bool otherCopy = false;
  bool atLogin = false;
  bool yes = true;
  int64_t ticks = 100000;
  QString version = QStringLiteral("5.0.0");
  QString nameAnswer = QStringLiteral("alpha");
  std::function<bool()> unlockAnswer;
  std::function<void()> onMainWindow;  // runs as the start-up makes the main window
  fakeLogWindow* logWindow = nullptr;
  fakeArchiveWindow* archiveWindow = nullptr;
};

// The platform with the program's own main window in place of the fake one.
struct platformWithWindow : fakePlatform {
  std::unique_ptr<mainWindowView> makeMainWindow(mainWindowHost& host) override {
    auto w = std::make_unique<WindowMain>(host);
    main = w.get();
    return w;
  }
  WindowMain* main = nullptr;
};

// A started application whose journal holds only what happens after the start-up.
struct startedApp {
  startedApp() {
    platform.seedNetworking();
    platform.seedIdentity("alpha");
    a = std::make_unique<app>(platform);
    started = a->Event_Open();
    platform.journal.clear();
  }
  // The archive window, made as its first showing makes it; the journal then starts afresh.
  fakeArchiveWindow& archiveWindow() {
    a->archivesWindow();
    platform.journal.clear();
    return *platform.archiveWindow;
  }
  fakePlatform platform;
  std::unique_ptr<app> a;
  bool started = false;
};

}  // namespace quillet::appTests
