#pragma once
// For the archive's tests: the archive window over stores in a temporary folder, a messenger
// that writes its operations down, an application side that counts the idle resets, and the
// alerts and questions written down instead of shown.
#include <QTemporaryDir>
#include <memory>

#include "archive/WindowArchives.h"
#include "archive/WindowPrefConfirm.h"
#include "archive/ZQfolders.h"
#include "archive/archiveHost.h"
#include "core/SystemAlerts.h"
#include "core/ZQprefs.h"
#include "core/ui/uiTestApp.h"
#include "messages/messagesTestSupport.h"
#include "widgets/messageList.h"
#include "widgets/messageListTestSupport.h"

namespace quillet {

class fakeArchiveHost : public archiveHost {
 public:
  void resetIdle() override { ++resets; }
  QString userName() override { return QStringLiteral("alice"); }
  bool quitting() override { return quit; }
  QPixmap picture(const QString&) override { return QPixmap(); }
  int resets = 0;
  bool quit = false;
};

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
    window.reset();
    SystemAlerts::setAlertPresenter(previousPresenter);
    WindowPrefConfirm::ask() = previousAsk;
  }

  // Opens the window over what the stores hold; the keyboard and the beep are the test's.
  WindowArchives& open() {
    window = std::make_unique<WindowArchives>(host, prefs, winStates, folders, messenger);
    window->keyboardModifiers = [this] { return modifiers; };
    window->beep = [this] { ++beeps; };
    return *window;
  }

  // A stored transcript: its message and its envelope.
  void add(const QString& id, int32_t folder, double date, const QString& text,
           const QString& subject = QString(), const QString& to = QStringLiteral("alice")) {
    auto message = std::make_shared<XJmessage>();
    message->set(QStringLiteral("id"), variant(id));
    message->set(QStringLiteral("date"), variant(date));
    message->set(QStringLiteral("orig"), variant(QStringLiteral("bob")));
    message->set(QStringLiteral("to"), variant(to));
    message->set(QStringLiteral("text"), variant(text));
    message->set(QStringLiteral("ZQtype"), variant(QStringLiteral("alert")));
    messenger.messages.set(id, variant(std::static_pointer_cast<Serializable>(message)));
    auto envelope =
        std::make_shared<XJenvelope>(id, QStringLiteral("bob"), date, subject, folder, false);
    envelope->status = QStringLiteral("0");
    messenger.envelopes.set(id, variant(std::static_pointer_cast<Serializable>(envelope)));
  }

  QStringList rows() {
    QStringList out;
    for (int32_t r = 0; r < window->message_lb->rowCount(); ++r)
      out << window->message_lb->getRowMessageID(r);
    return out;
  }
  QStringList selectedRows() {
    QStringList out;
    for (int32_t r = 0; r < window->message_lb->rowCount(); ++r)
      if (window->message_lb->selected(r)) out << window->message_lb->getRowMessageID(r);
    return out;
  }
  void select(const QStringList& ids) {
    window->message_lb->clearSelection();
    for (const QString& id : ids)
      window->message_lb->setSelected(window->message_lb->getMessageIDrow(id), true);
  }
  QStringList menuTexts(const HCMenu& menu) {
    QStringList out;
    for (const auto& item : menu.Items)
      out << item->Text + (item->Checked ? "*" : "") + (item->Enabled ? "" : "~");
    return out;
  }
  int32_t folderOf(const QString& id) {
    auto envelope = window->message_lb->getIDenvelope(id);
    return envelope ? envelope->folderID : -1;
  }

  testRecordsFactory records;
  QTemporaryDir dir;
  ZQprefs prefs;
  preferences winStates;
  ZQfolders folders;
  fakeListMessenger messenger;
  fakeArchiveHost host;
  std::unique_ptr<WindowArchives> window;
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
