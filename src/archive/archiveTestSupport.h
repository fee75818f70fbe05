#pragma once
// For the archive's tests: the archive window over stores in a temporary folder, a messenger
// that writes its operations down, an application side that counts the idle resets, and the
// alerts and questions written down instead of shown.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

#include "archive/WindowPrefConfirm.h"
#include "archive/ZQfolders.h"
#include "archive/archiveHost.h"
#include "core/SystemAlerts.h"
#include "core/ZQprefs.h"
#include "core/ui/clippedTexts.h"
#include "core/ui/uiTestApp.h"
#include "messages/XJenvelopeStuff.h"
#include "messages/messagesTestSupport.h"
#include "widgets/messageListTestSupport.h"

namespace quillet {

class fakeArchiveHost : public archiveHost {
 public:
  void resetIdle() override { ++resets; }
  QString userName() override { return QStringLiteral("alice"); }
  bool quitting() override { return quit; }
  QPixmap picture(const QString& name) override { return pictures ? pictures(name) : QPixmap(); }
  int resets = 0;
  std::function<QPixmap(const QString&)> pictures;  // none by default
  bool quit = false;
};

// Shows `shown`, expects none of its texts cut off, and with QUILLET_SHOTS set to a folder saves
// its picture there as `name`.png.
inline void checkPicture(QWidget& shown, const QString& name) {
  shown.show();
  QCoreApplication::sendPostedEvents();
  const QStringList faults = clippedTexts(shown);
  EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ": " << faults.join('\n').toStdString();
  const QString shots = qEnvironmentVariable("QUILLET_SHOTS");
  if (!shots.isEmpty()) shown.grab().save(QDir(shots).filePath(name + ".png"));
  shown.hide();
}

class archiveFixture {
 public:
  archiveFixture()
      : prefs(dir.path()),
        winStates(dir.path(), nullptr, QStringLiteral("window states"), QStringLiteral("prefs"),
                  QString()),
        folders(dir.path()),
        messenger(dir.path()) {
    uiTestApp();
    previousPresenter =
        SystemAlerts::setAlertPresenter([this](const SystemAlerts::alertRequest& r) {
          alerts << r.message + (r.explanation.isEmpty() ? QString() : " / " + r.explanation);
          return 1;
        });
    previousAsk = WindowPrefConfirm::ask();
    WindowPrefConfirm::ask() = [this](preferences&, const QString& key, const QString& message,
                                      QWidget*) {
      questions << key + ": " + message;
      return answer;
    };
  }
  ~archiveFixture() {
    SystemAlerts::setAlertPresenter(previousPresenter);
    WindowPrefConfirm::ask() = previousAsk;
  }

  // A stored transcript: its message and its envelope; `icon` is the sender's icon text, when
  // the message carries one.
  void add(const QString& id, int32_t folder, double date, const QString& text,
           const QString& subject = QString(), const QString& to = QStringLiteral("alice"),
           const std::optional<QString>& icon = std::nullopt) {
    auto message = std::make_shared<XJmessage>();
    message->set(QStringLiteral("id"), variant(id));
    message->set(QStringLiteral("date"), variant(date));
    message->set(QStringLiteral("orig"), variant(QStringLiteral("bob")));
    message->set(QStringLiteral("to"), variant(to));
    message->set(QStringLiteral("text"), variant(text));
    message->set(QStringLiteral("ZQtype"), variant(QStringLiteral("alert")));
    if (icon) message->set(QStringLiteral("Micon"), variant(*icon));
    messenger.messages.set(id, variant(std::static_pointer_cast<Serializable>(message)));
    auto envelope =
        std::make_shared<XJenvelope>(id, QStringLiteral("bob"), date, subject, folder, false);
    envelope->status = QStringLiteral("0");
    envelope->iconIndex = XJenvelopeStuff::envelopeIconIndex(*message);
    messenger.envelopes.set(id, variant(std::static_pointer_cast<Serializable>(envelope)));
  }

  testRecordsFactory records;
  QTemporaryDir dir;
  ZQprefs prefs;
  preferences winStates;
  ZQfolders folders;
  fakeListMessenger messenger;
  fakeArchiveHost host;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  int beeps = 0;
  QStringList alerts;
  QStringList questions;
  bool answer = true;

 private:
  SystemAlerts::alertPresenter previousPresenter;
  WindowPrefConfirm::asker previousAsk;
};

}  // namespace quillet
