#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QTest>
#include <QTimer>

#include "core/SystemAlerts.h"
#include "core/betaStuff.h"
#include "core/exceptions.h"
#include "core/fileUtilities.h"
#include "core/testFiles.h"
#include "core/testReports.h"
#include "mainwindow/transcriptArchiveHost.h"
#include "mainwindow/transcriptCommands.h"
#include "mainwindow/transcriptTestSupport.h"
#include "messages/XJenvelope.h"
#include "messages/messageIdGenerator.h"

namespace quillet {
namespace {

// The stores in memory, the application's record as counts, a note dialog that answers as told.
class fakeArchiveHost : public transcriptArchiveHost {
 public:
  std::shared_ptr<XJmessage> getMessage(const QString& id) override { return messages.value(id); }
  std::shared_ptr<XJenvelope> getEnvelope(const QString& id) override {
    return envelopes.value(id);
  }
  void storeMessage(const QString& id, std::shared_ptr<XJmessage> m) override {
    ++stores;
    if (storeFails && storeCatchesItsBug) {
      // A store that reports its own bug and goes on: the archive ends as if it had stored.
      betaStuff::guarded([] { throw NilObjectException("no message store"); });
      return;
    }
    if (storeFails) throw NilObjectException("no message store");
    messages[id] = std::move(m);
  }
  void storeEnvelope(const QString& id, std::shared_ptr<XJenvelope> e) override {
    envelopes[id] = std::move(e);
  }
  bool idInUse(const QString& id) override {
    asked << id;
    return messages.contains(id) || envelopes.contains(id) || taken.contains(id);
  }
  messageOrigin origin() override {
    messageOrigin o;
    o.name = QStringLiteral("me");
    return o;
  }
  void newMessage(std::shared_ptr<XJmessage>, std::shared_ptr<XJenvelope>) override { ++added; }
  void messageChanged(std::shared_ptr<XJenvelope>) override { ++changed; }
  void messageAddedToFolder(std::shared_ptr<XJenvelope>) override { ++listed; }
  bool askArchiveNote(QString& n) override {
    ++notesAsked;
    n = note;
    return answerOK;
  }

  QHash<QString, std::shared_ptr<XJmessage>> messages;
  QHash<QString, std::shared_ptr<XJenvelope>> envelopes;
  QStringList taken, asked;
  int added = 0, changed = 0, listed = 0, notesAsked = 0, stores = 0;
  bool storeFails = false;          // a bug in the store: storing throws
  bool storeCatchesItsBug = false;  // ... and the store reports it itself
  QString note = QStringLiteral("lunch plans");
  bool answerOK = true;
};

class transcriptCommandsTest : public transcriptFixture {
 protected:
  void receive(const QString& text) {
    XJmessage m;
    m.set("orig", "ann");
    m.set("text", text);
    transcript.addMessageToTranscript(m);
  }
  QString storedText(const QString& id) { return host.messages.value(id)->get("text").toString(); }

  fakeArchiveHost host;
  transcriptCommands commands{transcript, host, prefs};
};

TEST_F(transcriptCommandsTest, aNewArchiveIsOneMessageInInWithTheNote) {
  receive("hello");
  commands.transcriptArchive_but_Action();
  const QString id = commands.lastArchiveID;
  ASSERT_TRUE(messageIdGenerator::isValidId(id));
  EXPECT_TRUE(host.asked.contains(id));  // checked against the stores
  ASSERT_TRUE(host.messages.contains(id));
  EXPECT_EQ(storedText(id), QStringLiteral("ann: hello\r\r[Transcript Archived]\r\r"));
  const auto m = host.messages.value(id);
  EXPECT_EQ(m->get("id").toString(), id);
  EXPECT_EQ(m->get("orig").toString(), QStringLiteral("ann"));
  EXPECT_EQ(m->get("ZQtype").toString(), QStringLiteral("alert"));
  const auto e = host.envelopes.value(id);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->subject, QStringLiteral("lunch plans"));
  EXPECT_EQ(e->folderID, 1);
  EXPECT_EQ(e->who, QStringLiteral("ann"));
  EXPECT_EQ(std::tuple(host.notesAsked, host.added, host.listed, host.changed),
            std::tuple(1, 1, 1, 0));
  EXPECT_FALSE(transcript.transcriptDirty);
}

TEST_F(transcriptCommandsTest, archivingAgainUpdatesTheSameMessage) {
  receive("hello");
  commands.cmdTranscriptArchive(false);
  const QString id = commands.lastArchiveID;
  host.envelopes[id]->date = 1;
  commands.cmdTranscriptArchive(false);  // nothing new: no second note
  EXPECT_EQ(commands.lastArchiveID, id);
  EXPECT_EQ(host.messages.size(), 1);
  EXPECT_EQ(storedText(id), QStringLiteral("ann: hello\r\r[Transcript Archived]\r\r"));
  EXPECT_GT(host.envelopes[id]->date, 1);
  EXPECT_EQ(std::tuple(host.notesAsked, host.changed), std::tuple(1, 1));

  receive("more");
  commands.cmdTranscriptArchive(false);
  EXPECT_EQ(storedText(id), QStringLiteral("ann: hello\r\r[Transcript Archived]\r\r"
                                           "ann: more\r\r[Transcript Archived]\r\r"));
  EXPECT_EQ(host.envelopes[id]->subject, QStringLiteral("lunch plans"));
}

TEST_F(transcriptCommandsTest, aGoneArchiveStartsANewOne) {
  for (const char* gone : {"message", "envelope"}) {
    receive("hello");
    commands.cmdTranscriptArchive(false);
    const QString first = commands.lastArchiveID;
    if (QByteArray(gone) == "message")
      host.messages.remove(first);
    else
      host.envelopes.remove(first);
    const int asked = host.notesAsked;
    commands.cmdTranscriptArchive(false);
    EXPECT_NE(commands.lastArchiveID, first) << gone;
    EXPECT_TRUE(host.envelopes.contains(commands.lastArchiveID)) << gone;
    EXPECT_EQ(host.notesAsked, asked + 1) << gone;
  }
}

TEST_F(transcriptCommandsTest, cancellingTheNoteChangesNothing) {
  receive("hello");
  host.answerOK = false;
  const QString before = view.plainText();
  commands.cmdTranscriptArchive(false);
  EXPECT_TRUE(host.messages.isEmpty());
  EXPECT_EQ(view.plainText(), before);
  EXPECT_TRUE(commands.lastArchiveID.isEmpty());
  EXPECT_TRUE(transcript.transcriptDirty);
}

TEST_F(transcriptCommandsTest, withoutTheNoteSettingNothingIsAsked) {
  prefs.set("showWindowArchivesNote", false);
  receive("hello");
  commands.cmdTranscriptArchive(false);
  EXPECT_EQ(host.notesAsked, 0);
  EXPECT_TRUE(host.envelopes.value(commands.lastArchiveID)->subject.isEmpty());
}

TEST_F(transcriptCommandsTest, clearForgetsTheArchiveAndAQuitLeavesAnEmptyTranscript) {
  receive("hello");
  commands.cmdTranscriptArchive(false);
  const QString first = commands.lastArchiveID;
  commands.transcriptClear_but_Action();
  EXPECT_TRUE(view.isEmpty());
  EXPECT_TRUE(commands.lastArchiveID.isEmpty());
  EXPECT_EQ(buttons, std::pair(false, false));
  commands.cmdTranscriptArchive(true);
  EXPECT_EQ(host.messages.size(), 1);
  // Archived again after Clear: a second message, the first left as it was.
  receive("later");
  commands.cmdTranscriptArchive(true);
  EXPECT_EQ(host.messages.size(), 2);
  EXPECT_NE(commands.lastArchiveID, first);
  EXPECT_TRUE(storedText(first).startsWith(QStringLiteral("ann: hello")));
}

TEST_F(transcriptCommandsTest, anArchiveAtAnUnattendedQuitAsksNoNote) {
  // The note dialog is on, yet nobody may be there to answer it.
  receive("hello");
  commands.cmdTranscriptArchive(true, false);
  EXPECT_EQ(host.notesAsked, 0);
  ASSERT_EQ(host.messages.size(), 1);
  EXPECT_TRUE(host.envelopes.value(commands.lastArchiveID)->subject.isEmpty());
  EXPECT_EQ(storedText(commands.lastArchiveID),
            QStringLiteral("ann: hello\r\r[Transcript Archived]\r\r"));
}

// After a bug the transcript is archived as an unattended quit archives it, unless the bug cut
// short the transcript's own archive: its code is not run again, and nothing more is stored.
TEST_F(transcriptCommandsTest, afterABugTheQuitsArchiveIsMadeUnlessTheArchiveWasWhatFailed) {
  commands.cmdTranscriptArchiveAfterBug();
  EXPECT_EQ(host.stores, 0);  // nothing to keep

  receive("hello");
  commands.cmdTranscriptArchiveAfterBug();
  EXPECT_EQ(host.notesAsked, 0);
  ASSERT_EQ(host.messages.size(), 1);
  EXPECT_EQ(storedText(commands.lastArchiveID),
            QStringLiteral("ann: hello\r\r[Transcript Archived]\r\r"));

  testReports reports;
  receive("more");
  host.storeFails = true;
  betaStuff::guarded([&] { commands.cmdTranscriptArchive(true, false); });
  ASSERT_EQ(reports.shown.size(), 1);
  const int stores = host.stores;
  host.storeFails = false;
  commands.cmdTranscriptArchiveAfterBug();
  EXPECT_EQ(host.stores, stores);
}

TEST_F(transcriptCommandsTest, afterABugCaughtInsideTheArchiveTheArchiveIsNotMadeAgain) {
  testReports reports;
  receive("more");
  host.storeFails = host.storeCatchesItsBug = true;
  commands.cmdTranscriptArchive(true, false);
  ASSERT_EQ(reports.shown.size(), 1);
  const int stores = host.stores;
  host.storeFails = false;
  commands.cmdTranscriptArchiveAfterBug();
  EXPECT_EQ(host.stores, stores);
}

TEST_F(transcriptCommandsTest, savedTextIsUtf8WithLineFeeds) {
  receive("caf\u00e9\r\nsecond");
  const QString text = commands.savedText();
  EXPECT_EQ(text, QStringLiteral("ann: caf\u00e9\nsecond\n\n"));
  const QString path = dir.filePath("saved.txt");
  ASSERT_TRUE(fileUtilities::fileUtilsSaveTextTo(path, text));
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("ann: caf\xc3\xa9\nsecond\n\n"));
}

TEST_F(transcriptCommandsTest, thePrintHeaderNamesTheUser) {
  EXPECT_EQ(commands.printHeader(), QStringLiteral("Printed for me on $1 $2,  Page: $3"));
}

// When the transcript's text out of view cannot be read back whole, Save As and Print write and
// print nothing and say why, and the archive keeps what could be read with a line that says a part
// is missing.
TEST_F(transcriptCommandsTest, aTranscriptThatCannotBeReadBackWholeIsNeverPassedOffAsWhole) {
  const QString file = dir.filePath(QStringLiteral("transcript out of view"));
  view.keepOutOfViewIn(file);
  view.viewLimit = 200;
  view.outOfViewLimit = 100;
  for (int i = 0; i < 4; ++i) receive(QString(300, QChar(u'a' + i)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.showing(); }, 60'000));
  ASSERT_GT(testFiles::readFile(file).size(), 300);
  ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), 10), 0);

  QStringList alerts;
  const auto previous = SystemAlerts::setAlertPresenter([&](const SystemAlerts::alertRequest& r) {
    alerts << r.message + u' ' + r.explanation;
    return 1;
  });
  // A save or print dialog that opens is counted and closed.
  int dialogs = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ++dialogs;
      dialog->reject();
    }
  });
  closer.start(10);
  commands.cmdTranscriptSaveAs();
  commands.cmdTranscriptPrint();
  EXPECT_EQ(dialogs, 0);
  ASSERT_EQ(alerts.size(), 2);
  EXPECT_TRUE(alerts[0].contains(QStringLiteral("could not be saved")) && alerts[0].contains(file))
      << alerts[0].toStdString();
  EXPECT_TRUE(alerts[1].contains(QStringLiteral("could not be printed")) &&
              alerts[1].contains(file))
      << alerts[1].toStdString();

  commands.cmdTranscriptArchive(false);
  const QString stored = storedText(commands.lastArchiveID);
  EXPECT_TRUE(stored.endsWith(QStringLiteral("]\r\r")) &&
              stored.contains(QStringLiteral("[Part of this transcript could not be read back "
                                             "and is missing: could not read ") +
                              file))
      << stored.right(200).toStdString();
  ASSERT_EQ(alerts.size(), 3);
  EXPECT_TRUE(alerts[2].contains(QStringLiteral("part of it is missing")));
  SystemAlerts::setAlertPresenter(previous);
}

}  // namespace
}  // namespace quillet
