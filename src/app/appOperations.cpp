// The application's own operations over its fields: the name check, the storage folder, the
// old mail's deletion, the node's cipher and the activation. What the menus, the message road,
// the quit sequence and the storage folder do is called on those pieces directly.
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cerrno>
#include <filesystem>

#include "app/QuilletMessenger.h"
#include "app/ZQhidingHandler.h"
#include "app/app.h"
#include "app/appPlatform.h"
#include "app/appUtilities.h"
#include "app/heldQuestions.h"
#include "app/keptTranscripts.h"
#include "app/storageFolder.h"
#include "core/ZQnetworking.h"
#include "core/ZQprefs.h"
#include "core/betaStuff.h"
#include "mainwindow/mainWindowView.h"
#include "transport/XJnode.h"

namespace quillet {

bool app::validateName(const QString& name, bool showAlerts) {
  return appUtilities::validateName(node ? node->destinations.get() : nullptr,
                                    node ? node->myname : QString(), name, showAlerts);
}

QString app::getFolderStorage() {
  const QString folder = folderStore->getFolderStorage();
  imported = folderStore->imported;
  return folder;
}

void app::removeTranscriptOutOfView() {
  if (transcriptOutOfViewFile.isEmpty()) return;
  // The name itself goes, never what a link there points at.
  std::error_code ignored;
  std::filesystem::remove(QFile::encodeName(transcriptOutOfViewFile).toStdString(), ignored);
  for (const char* beside : {" from", " archive"})
    std::filesystem::remove(QFile::encodeName(transcriptOutOfViewFile + beside).toStdString(),
                            ignored);
}

void app::archiveKeptTranscripts() {
  if (!keptFiles) return;
  // What the person hears waits for a turn of its own, never inside an arrival's handling, and
  // for the unlock.
  keptFiles->tell = [this](const QString& message, const QString& explanation) {
    QTimer::singleShot(0, this, betaStuff::guardedSlot([this, message, explanation] {
                         questions->ask([this, message, explanation] {
                           platform.showNotice(message, explanation);
                         });
                       }));
  };
  keptFiles->start([this](const QString& file, const QString& from, const QString& archived,
                          std::function<void(const QString&)> done) {
    if (theMainWin)
      theMainWin->archiveKeptTranscript(file, from, archived, std::move(done));
    else
      done(QStringLiteral("there is no main window"));
  });
}

QString app::newAlertConversationFile() {
  if (alertConversationPrefix.isEmpty()) return QString();
  // Numbers go on counting through the run; one taken by anything (a link included) is passed.
  for (int tries = 0; tries < 1000; ++tries) {
    const QString file = alertConversationPrefix + QString::number(++alertConversations);
    struct stat taken {};
    if (::lstat(QFile::encodeName(file).constData(), &taken) != 0 && errno == ENOENT) return file;
  }
  return QString();
}

void app::removeAlertConversations() {
  if (alertConversationPrefix.isEmpty()) return;
  const QFileInfo prefix(alertConversationPrefix);
  const QString start = prefix.fileName();
  namespace fs = std::filesystem;
  std::error_code error;
  // The names themselves go, never what a link there points at.
  for (fs::directory_iterator it(QFile::encodeName(prefix.path()).toStdString(), error), end;
       !error && it != end; it.increment(error)) {
    const QString name =
        QFile::decodeName(QByteArray::fromStdString(it->path().filename().string()));
    std::error_code ignored;
    if (name.startsWith(start)) fs::remove(it->path(), ignored);
  }
}

void app::autoDeleteOldMail() {
  if (!prefs || !messenger) return;
  QuilletMessenger* m = messenger.get();
  appUtilities::autoDeleteOldMail(
      prefs->get(QStringLiteral("trashOptions")).toInt(),
      [m](double hours, int32_t folder) { m->deleteMailOlderThan(int32_t(hours), folder); });
}

std::shared_ptr<XJencryption> app::XJnodeClientMakeCrypter(const QString& type, QString& error) {
  const QString netPass =
      networking ? networking->get(QStringLiteral("netPass")).toString() : QString();
  return appUtilities::XJnodeClientMakeCrypter(type, error, netPass);
}

void app::doActivate() {
  // Brought forward from outside: a locked program asks for its password first, and its main
  // window comes after the right one.
  if (!myHidingHandler) {
    if (theMainWin) theMainWin->Show();
    return;
  }
  myHidingHandler->showRequested();
  // Unlocked, the main window itself comes forward, from the task bar if it was minimised.
  if (myHidingHandler->hideState < ZQhidingHandler::locked && theMainWin) theMainWin->Show();
}

}  // namespace quillet
