#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>
#include <QTimer>
#include <optional>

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
#include "messages/ZQfHash.h"
#include "messages/messageIdGenerator.h"
#include "messages/messagesTestSupport.h"
#include "messages/textSpill.h"

namespace quillet {
namespace {

// A conversation's later texts as an alert window hands them on: in a file of their own (which
// the reader keeps on the disk while it needs it), read a piece at a time.
std::unique_ptr<textSource> laterTexts(const QString& file, const QString& text) {
  textSpill spill(file);
  spill.readersHoldFile = true;
  spill.memoryLimit = 4096;
  for (qsizetype at = 0; at < text.size(); at += 100'000) spill.append(text.mid(at, 100'000));
  return spill.reader();
}

// A real message store in a folder of the test's, the envelopes in memory, the application's
// record as counts, a note dialog that answers as told.
class fakeArchiveHost : public transcriptArchiveHost {
 public:
  explicit fakeArchiveHost(const QString& folder) : store(folder) {}
  fHash* messageStore() override { return &store; }
  std::shared_ptr<XJenvelope> getEnvelope(const QString& id) override {
    return envelopes.value(id);
  }
  QString storeEnvelope(const QString& id, std::shared_ptr<XJenvelope> e) override {
    ++stores;
    if (storeFails && storeCatchesItsBug) {
      // A store that reports its own bug and goes on: the archive ends as if it had stored.
      betaStuff::guarded([] { throw NilObjectException("no envelope store"); });
      return QString();
    }
    if (storeFails) throw NilObjectException("no envelope store");
    envelopes[id] = std::move(e);
    return QString();
  }
  std::shared_ptr<XJmessage> storedMessageHead(const QString& id) override {
    return store.getMHead(id);
  }
  bool idInUse(const QString& id) override {
    asked << id;
    return store.defined(id) || envelopes.contains(id) || taken.contains(id);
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
    if (whileAsking) {
      // The dialog's own event loop, with `note` typed so far and nobody to finish it: it ends
      // only when answered for the person.
      QTimer::singleShot(0, whileAsking);
      if (!QTest::qWaitFor([this] { return noteAnswered; }, 60'000)) return false;
      n = note;
      return true;
    }
    n = note;
    return answerOK;
  }
  void answerArchiveNote() override { noteAnswered = true; }

  ZQfHash store;
  QHash<QString, std::shared_ptr<XJenvelope>> envelopes;
  QStringList taken, asked;
  int added = 0, changed = 0, listed = 0, notesAsked = 0, stores = 0;
  bool storeFails = false;          // a bug in the store: storing throws
  bool storeCatchesItsBug = false;  // ... and the store reports it itself
  QString note = QStringLiteral("lunch plans");
  bool answerOK = true;
  std::function<void()> whileAsking;  // set: the note waits until answerArchiveNote
  bool noteAnswered = false;
};

// Alerts answered with `answer` and kept as "message explanation".
class alertsSeen {
 public:
  alertsSeen() {
    previous = SystemAlerts::setAlertPresenter([this](const SystemAlerts::alertRequest& r) {
      shown << r.message + u' ' + r.explanation;
      types << r.type;
      return answer;
    });
  }
  ~alertsSeen() { SystemAlerts::setAlertPresenter(previous); }
  QStringList shown;
  QList<int32_t> types;
  int answer = 1;

 private:
  SystemAlerts::alertPresenter previous;
};

class transcriptCommandsTest : public transcriptFixture {
 protected:
  void receive(const QString& text) {
    XJmessage m;
    m.set("orig", "ann");
    m.set("text", text);
    transcript.addMessageToTranscript(m);
  }
  QString storedText(const QString& id) {
    const auto m = host.store.getM(id);
    return m ? m->get("text").toString() : QStringLiteral("<none>");
  }
  QString storeFolder() { return dir.filePath(QStringLiteral("messages")); }
  // Archives and waits for its end; what `done` said.
  QString archive(bool atQuit = false, bool askNote = true) {
    std::optional<QString> said;
    commands.archiveTranscriptThen(atQuit, askNote, [&](const QString& failure) {
      EXPECT_FALSE(said) << "done twice";
      said = failure;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return said.has_value(); }, 60'000));
    return said.value_or(QStringLiteral("<no end>"));
  }
  // The whole transcript as the archive held it when it was made whole in memory.
  QString asArchived() { return view.plainText().replace(u'\n', u'\r'); }

  testRecordsFactory messageRecords;
  fakeArchiveHost host{storeFolder()};
  transcriptCommands commands{transcript, host, prefs};
};

TEST_F(transcriptCommandsTest, aNewArchiveIsOneMessageInInWithTheNote) {
  receive("hello");
  EXPECT_EQ(archive(), QString());
  const QString id = commands.lastArchiveID;
  ASSERT_TRUE(messageIdGenerator::isValidId(id));
  EXPECT_TRUE(host.asked.contains(id));  // checked against the stores
  EXPECT_EQ(storedText(id), QStringLiteral("ann: hello\r\r[Transcript Archived]\r\r"));
  const auto m = host.store.getM(id);
  ASSERT_TRUE(m);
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
  EXPECT_FALSE(commands.archiving());
}

// A long transcript goes to the store a piece at a time, part of it from the file of text out
// of view: the stored file is byte for byte the one a store writes for the whole text.
TEST_F(transcriptCommandsTest, aLongArchiveIsStoredAsTheWholeTextWouldBe) {
  view.keepOutOfViewIn(dir.filePath(QStringLiteral("transcript out of view")));
  view.viewLimit = 64 * 1024;
  view.outOfViewLimit = 32 * 1024;
  QString line = QStringLiteral("caf\u00e9 \\ \U0001F600 line\r\n");
  for (int i = 0; i < 5; ++i) receive(line.repeated(20'000) + QString::number(i));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.showing(); }, 60'000));
  ASSERT_GT(view.outOfViewSize(), view.outOfViewLimit);  // some of it in the file

  EXPECT_EQ(archive(), QString());
  const QString id = commands.lastArchiveID;
  const auto stored = host.store.getM(id);
  ASSERT_TRUE(stored);
  const QString expected = asArchived();
  EXPECT_EQ(stored->get("text").toString().size(), expected.size());
  // The same message stored whole in a store of its own.
  ZQfHash whole(dir.filePath(QStringLiteral("whole")));
  stored->set("text", expected);
  whole.set(id, variant(stored));
  EXPECT_EQ(testFiles::readFile(storeFolder() + u'/' + id),
            testFiles::readFile(whole.rootPath() + u'/' + id));
}

// The update writes the message anew from what the first archive kept of it: the stored message
// (which may be gigabytes) is never read, so one that no longer reads as a message is replaced
// all the same.
TEST_F(transcriptCommandsTest, archivingAgainUpdatesTheSameMessageWithoutReadingIt) {
  receive("hello");
  archive();
  const QString id = commands.lastArchiveID;
  host.envelopes[id]->date = 1;
  ASSERT_TRUE(testFiles::writeFile(storeFolder() + u'/' + id, "not a message\r\n"));
  EXPECT_EQ(archive(), QString());  // nothing new: no second note
  EXPECT_EQ(commands.lastArchiveID, id);
  EXPECT_EQ(host.store.len(), 1);
  EXPECT_EQ(storedText(id), QStringLiteral("ann: hello\r\r[Transcript Archived]\r\r"));
  EXPECT_GT(host.envelopes[id]->date, 1);
  EXPECT_EQ(std::tuple(host.notesAsked, host.changed), std::tuple(1, 1));

  receive("more");
  archive();
  EXPECT_EQ(storedText(id), QStringLiteral("ann: hello\r\r[Transcript Archived]\r\r"
                                           "ann: more\r\r[Transcript Archived]\r\r"));
  EXPECT_EQ(host.store.getM(id)->get("id").toString(), id);
  EXPECT_EQ(host.envelopes[id]->subject, QStringLiteral("lunch plans"));
}

// One archive at a time: what is asked for while one runs follows it, as an update, and each
// end is told once, in order.
TEST_F(transcriptCommandsTest, anArchiveAskedForWhileOneRunsFollowsIt) {
  receive(QString(600'000, u'x'));  // more than one piece
  QStringList ends;
  commands.archiveTranscriptThen(false, true, [&](const QString& f) { ends << "first" + f; });
  EXPECT_TRUE(commands.archiving());
  receive("later");
  commands.archiveTranscriptThen(false, true, [&](const QString& f) { ends << "second" + f; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return ends.size() == 2; }, 60'000));
  EXPECT_EQ(ends, QStringList({"first", "second"}));
  EXPECT_EQ(host.store.len(), 1);
  EXPECT_EQ(std::tuple(host.notesAsked, host.added, host.changed), std::tuple(1, 1, 1));
  EXPECT_TRUE(storedText(commands.lastArchiveID).contains(QStringLiteral("ann: later")));
  EXPECT_FALSE(transcript.transcriptDirty);

  // What arrives while an archive is written is not in it: the transcript stays changed.
  receive(QString(600'000, u'y'));
  commands.archiveTranscriptThen(false, true, [&](const QString& f) { ends << "third" + f; });
  receive("meanwhile");
  ASSERT_TRUE(QTest::qWaitFor([&] { return ends.size() == 3; }, 60'000));
  EXPECT_FALSE(storedText(commands.lastArchiveID).contains(QStringLiteral("meanwhile")));
  EXPECT_TRUE(transcript.transcriptDirty);
}

TEST_F(transcriptCommandsTest, aGoneArchiveStartsANewOne) {
  for (const char* gone : {"message", "envelope"}) {
    receive("hello");
    archive();
    const QString first = commands.lastArchiveID;
    if (QByteArray(gone) == "message")
      host.store.delete_(first);
    else
      host.envelopes.remove(first);
    const int asked = host.notesAsked;
    archive();
    EXPECT_NE(commands.lastArchiveID, first) << gone;
    EXPECT_TRUE(host.envelopes.contains(commands.lastArchiveID)) << gone;
    EXPECT_EQ(host.notesAsked, asked + 1) << gone;
  }
}

TEST_F(transcriptCommandsTest, cancellingTheNoteChangesNothing) {
  receive("hello");
  host.answerOK = false;
  const QString before = view.plainText();
  EXPECT_EQ(archive(), QString());
  EXPECT_EQ(host.store.len(), 0);
  EXPECT_EQ(view.plainText(), before);
  EXPECT_TRUE(commands.lastArchiveID.isEmpty());
  EXPECT_TRUE(transcript.transcriptDirty);
}

TEST_F(transcriptCommandsTest, withoutTheNoteSettingNothingIsAsked) {
  prefs.set("showWindowArchivesNote", false);
  receive("hello");
  archive();
  EXPECT_EQ(host.notesAsked, 0);
  EXPECT_TRUE(host.envelopes.value(commands.lastArchiveID)->subject.isEmpty());
}

TEST_F(transcriptCommandsTest, clearForgetsTheArchiveAndAQuitLeavesAnEmptyTranscript) {
  receive("hello");
  archive();
  const QString first = commands.lastArchiveID;
  commands.transcriptClear_but_Action();
  EXPECT_TRUE(view.isEmpty());
  EXPECT_TRUE(commands.lastArchiveID.isEmpty());
  EXPECT_EQ(buttons, std::pair(false, false));
  // An empty transcript at the quit: nothing stored, and the end is told all the same.
  EXPECT_EQ(archive(true), QString());
  EXPECT_EQ(host.store.len(), 1);
  // Archived again after Clear: a second message, the first left as it was.
  receive("later");
  archive(true);
  EXPECT_EQ(host.store.len(), 2);
  EXPECT_NE(commands.lastArchiveID, first);
  EXPECT_TRUE(storedText(first).startsWith(QStringLiteral("ann: hello")));
}

TEST_F(transcriptCommandsTest, anArchiveAtAnUnattendedQuitAsksNoNote) {
  // The note dialog is on, yet nobody may be there to answer it.
  receive("hello");
  archive(true, false);
  EXPECT_EQ(host.notesAsked, 0);
  ASSERT_EQ(host.store.len(), 1);
  EXPECT_TRUE(host.envelopes.value(commands.lastArchiveID)->subject.isEmpty());
  EXPECT_EQ(storedText(commands.lastArchiveID),
            QStringLiteral("ann: hello\r\r[Transcript Archived]\r\r"));
}

// An end signal while an archive waits on its note (a colleague's hang-up asked for it): nobody
// may be there to answer, so the note is taken as typed so far, the archive is stored with it,
// the quit's own archive follows as its update, and nothing asks again.
TEST_F(transcriptCommandsTest, anEndSignalTakesAnOpenNoteAsTypedAndTheQuitsArchiveFollows) {
  alertsSeen alerts;
  receive("hello");
  QStringList ends;
  host.whileAsking = [&] {
    commands.stopAsking();
    commands.archiveTranscriptThen(true, false, [&](const QString& f) { ends << "quit" + f; });
  };
  commands.archiveTranscriptThen(false, true, [&](const QString& f) { ends << "hang-up" + f; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return ends.size() == 2; }, 60'000));
  EXPECT_EQ(ends, QStringList({"hang-up", "quit"}));
  EXPECT_TRUE(host.noteAnswered);
  ASSERT_EQ(host.store.len(), 1);
  const QString id = commands.lastArchiveID;
  EXPECT_EQ(host.envelopes.value(id)->subject, QStringLiteral("lunch plans"));
  EXPECT_TRUE(storedText(id).startsWith(QStringLiteral("ann: hello\r")));
  EXPECT_EQ(std::tuple(host.notesAsked, host.added, host.changed), std::tuple(1, 1, 1));
  EXPECT_FALSE(commands.archiving());

  // An archive asked for later with its note (a hang-up's, queued before the signal) asks
  // nothing either, nor tells its failure to anyone but the log.
  host.whileAsking = nullptr;
  commands.transcriptClear_but_Action();
  receive("late");
  EXPECT_EQ(archive(false, true), QString());
  EXPECT_EQ(host.notesAsked, 1);
  EXPECT_TRUE(host.envelopes.value(commands.lastArchiveID)->subject.isEmpty());
  receive("later");
  ASSERT_TRUE(QDir(storeFolder()).removeRecursively());
  EXPECT_FALSE(archive(false, true).isEmpty());
  EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.join(u'|').toStdString();
}

// A store that cannot be written (here its folder is gone) keeps nothing from the transcript:
// its text and marks stay, a new archive's id goes back, an update keeps its message, and the
// person is told why unless nobody is there.
TEST_F(transcriptCommandsTest, aStoreThatCannotBeWrittenLeavesTheTranscriptAndSaysWhy) {
  alertsSeen alerts;
  receive("hello");
  ASSERT_TRUE(QDir(storeFolder()).removeRecursively());
  const QString failure = archive();
  EXPECT_FALSE(failure.isEmpty());
  EXPECT_TRUE(commands.lastArchiveID.isEmpty());
  EXPECT_TRUE(transcript.transcriptDirty);
  EXPECT_TRUE(view.plainText().startsWith(QStringLiteral("ann: hello\n")));
  EXPECT_EQ(host.envelopes.size(), 0);
  EXPECT_EQ(std::tuple(host.added, host.listed), std::tuple(0, 0));
  ASSERT_EQ(alerts.shown.size(), 1);
  EXPECT_EQ(alerts.types[0], SystemAlerts::cautionAlert);
  EXPECT_TRUE(alerts.shown[0].contains(QStringLiteral("could not be archived")) &&
              alerts.shown[0].contains(failure))
      << alerts.shown[0].toStdString();

  // Unattended: the same, told only to the log and to `done`.
  EXPECT_FALSE(archive(true, false).isEmpty());
  EXPECT_EQ(alerts.shown.size(), 1);

  // An update that fails keeps the archive it would have updated.
  ASSERT_TRUE(QDir().mkpath(storeFolder()));
  host.store.init();
  EXPECT_EQ(archive(), QString());
  const QString id = commands.lastArchiveID;
  receive("more");
  ASSERT_TRUE(QDir(storeFolder()).removeRecursively());
  EXPECT_FALSE(archive().isEmpty());
  EXPECT_EQ(commands.lastArchiveID, id);
  EXPECT_TRUE(transcript.transcriptDirty);
  EXPECT_EQ(host.changed, 0);
  EXPECT_EQ(alerts.shown.size(), 2);
}

// After a bug the transcript is archived as an unattended quit archives it, at once, without
// turning the event loop (the program ends next), unless the bug cut short the transcript's own
// archive: its code is not run again, and nothing more is stored.
TEST_F(transcriptCommandsTest, afterABugTheQuitsArchiveIsMadeUnlessTheArchiveWasWhatFailed) {
  commands.cmdTranscriptArchiveAfterBug();
  EXPECT_EQ(host.stores, 0);  // nothing to keep

  receive(QString(600'000, u'x'));  // more than one piece
  commands.cmdTranscriptArchiveAfterBug();
  EXPECT_FALSE(commands.archiving());
  EXPECT_EQ(host.notesAsked, 0);
  ASSERT_EQ(host.store.len(), 1);
  EXPECT_EQ(storedText(commands.lastArchiveID), asArchived());

  // An archive under way when the bug comes is finished first.
  receive("more");
  commands.cmdTranscriptArchive(false, false);
  ASSERT_TRUE(commands.archiving());
  commands.cmdTranscriptArchiveAfterBug();
  EXPECT_FALSE(commands.archiving());
  EXPECT_EQ(storedText(commands.lastArchiveID), asArchived());

  testReports reports;
  receive("more");
  host.storeFails = true;
  commands.cmdTranscriptArchive(true, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return reports.shown.size() == 1; }, 60'000));
  const int stores = host.stores;
  host.storeFails = false;
  commands.cmdTranscriptArchiveAfterBug();
  EXPECT_EQ(host.stores, stores);
}

TEST_F(transcriptCommandsTest, afterABugCaughtInsideTheArchiveTheArchiveIsNotMadeAgain) {
  testReports reports;
  receive("more");
  host.storeFails = host.storeCatchesItsBug = true;
  archive(true, false);
  ASSERT_EQ(reports.shown.size(), 1);
  const int stores = host.stores;
  host.storeFails = false;
  commands.cmdTranscriptArchiveAfterBug();
  EXPECT_EQ(host.stores, stores);
}

// A transcript an earlier run kept in a file becomes a message of its own, its lines ending in
// CR; the transcript on screen and its archive are left alone. A part that cannot be read is
// said to be missing.
TEST_F(transcriptCommandsTest, aKeptTranscriptIsArchivedAsAMessageOfItsOwn) {
  const QString file = dir.filePath(QStringLiteral("kept"));
  const QByteArray text = QStringLiteral("ann: caf\u00e9\n\nsecond \\ line\n").toUtf8();
  ASSERT_TRUE(testFiles::writeFile(file, text.repeated(40'000)));
  receive("on screen");
  std::optional<QString> said;
  commands.archiveKeptTranscript(file, QStringLiteral("ann"), QString(),
                                 [&](const QString& f) { said = f; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return said.has_value(); }, 60'000));
  EXPECT_EQ(*said, QString());
  EXPECT_TRUE(commands.lastArchiveID.isEmpty());
  EXPECT_TRUE(transcript.transcriptDirty);
  ASSERT_EQ(host.envelopes.size(), 1);
  const auto e = host.envelopes.begin().value();
  EXPECT_EQ(e->subject, QStringLiteral("Transcript kept from an earlier run"));
  EXPECT_EQ(std::tuple(e->folderID, e->who), std::tuple(1, QStringLiteral("ann")));
  EXPECT_EQ(storedText(e->id), QString::fromUtf8(text.repeated(40'000)).replace(u'\n', u'\r'));
  EXPECT_EQ(std::tuple(host.notesAsked, host.added, host.listed), std::tuple(0, 1, 1));

  said.reset();
  commands.archiveKeptTranscript(dir.path(), QStringLiteral("ann"), QString(),
                                 [&](const QString& f) { said = f; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return said.has_value(); }, 60'000));
  ASSERT_EQ(host.envelopes.size(), 2);
  QString id;
  for (const QString& key : host.envelopes.keys())
    if (key != e->id) id = key;
  EXPECT_TRUE(storedText(id).startsWith(
      QStringLiteral("[Part of this transcript could not be read back and is missing: ")))
      << storedText(id).toStdString();
}

// A transcript kept by a run that had archived it (a hang-up's archive) holds all that archive
// holds and what came after: its archive at the next start brings that one up to date, keeping
// its note, place and every value but the text and sender, and does so again unchanged when a
// start is cut short before the file goes. Deleted from the archive since (its message or its
// envelope), the file becomes a message of its own.
TEST_F(transcriptCommandsTest, aKeptTranscriptUpdatesTheArchiveItGoesOnFrom) {
  const QString file = dir.filePath(QStringLiteral("kept"));
  // Past what a stored message's head holds of its text.
  const QString all = QStringLiteral("ann: caf\u00e9 \\ line\n").repeated(20'000) +
                      QStringLiteral("[Transcript Archived]\n\nbob: later\n\n");
  ASSERT_TRUE(testFiles::writeFile(file, all.toUtf8()));
  const auto keep = [&](const QString& archived) {
    std::optional<QString> said;
    commands.archiveKeptTranscript(file, QStringLiteral("bob"), archived,
                                   [&](const QString& f) { said = f; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return said.has_value(); }, 60'000));
    return said.value_or(QStringLiteral("<no end>"));
  };
  const QString asStored = QString(all).replace(u'\n', u'\r');

  receive("hello");
  archive();
  const QString id = commands.lastArchiveID;
  host.envelopes[id]->date = 1;
  host.envelopes[id]->folderID = 42;
  const auto valuesOf = [&] {
    QStringList values;
    const auto m = host.store.getM(id);
    for (const char* key : {"id", "orig", "from", "to", "date", "type", "ZQtype"})
      values << m->get(key).toString();
    return values;
  };
  QStringList values = valuesOf();
  values[1] = QStringLiteral("bob");
  commands.cmdTranscriptClear();
  for (int start = 0; start < 2; ++start) {
    EXPECT_EQ(keep(id), QString());
    EXPECT_EQ(host.store.len(), 1);
    EXPECT_EQ(storedText(id), asStored);
    EXPECT_EQ(valuesOf(), values);
    const auto e = host.envelopes.value(id);
    EXPECT_EQ(std::tuple(e->subject, e->folderID, e->who),
              std::tuple(QStringLiteral("lunch plans"), 42, QStringLiteral("bob")));
    EXPECT_GT(e->date, 1);
  }
  EXPECT_EQ(std::tuple(host.added, host.changed, host.notesAsked), std::tuple(1, 2, 1));
  EXPECT_TRUE(commands.lastArchiveID.isEmpty());  // the transcript on screen has none

  for (const char* gone : {"message", "envelope"}) {
    receive("hello");
    archive();
    const QString old = commands.lastArchiveID;
    commands.cmdTranscriptClear();
    if (QByteArray(gone) == "message")
      host.store.delete_(old);
    else
      host.envelopes.remove(old);
    const auto before = host.envelopes.keys();
    EXPECT_EQ(keep(old), QString()) << gone;
    QString made;
    for (const QString& key : host.envelopes.keys())
      if (!before.contains(key)) made = key;
    ASSERT_FALSE(made.isEmpty()) << gone;
    EXPECT_NE(made, old);
    EXPECT_EQ(storedText(made), asStored) << gone;
    EXPECT_EQ(host.envelopes[made]->subject, QStringLiteral("Transcript kept from an earlier run"));
  }
}

// What the transcript keeps of a writer's text and no archive holds is counted exactly at every
// moment of a conversation handed on: whole as soon as it is handed on, while it goes in, after
// an archive that began while it went in (which holds all of it), and after Clear. What arrives
// while an archive is written is not in it and still counts; a part of the conversation that
// cannot be read is not kept and stops counting.
TEST_F(transcriptCommandsTest, aWritersShareIsExactlyHisTextKeptAndNotArchived) {
  view.keepOutOfViewIn(dir.filePath(QStringLiteral("transcript out of view")));
  const QString later = QStringLiteral(u"\r\rann: d\u00e9j\u00e0 vu \u20ac \U0001F600 line\r\n")
                            .repeated(120'000);  // 4.1 MiB of UTF-8, about 4 Mi characters
  const qint64 whole = 5 + textSource::utf8Length(later);
  const QString file = dir.filePath(QStringLiteral("alert conversation"));
  const auto handOn = [&] {
    XJmessage m;
    m.set("orig", "Ann");
    m.set("text", "first");
    transcript.addConversationToTranscript(m, laterTexts(file, later));
  };
  const auto share = [&] { return transcript.unarchivedTextOf(QStringLiteral("ANN")); };
  const auto turnWhileShowing = [&](int turns) {
    for (int i = 0; i < turns && view.showing(); ++i) QCoreApplication::processEvents();
  };

  enum class then { readIn, archive, clear, cut };
  for (const then what : {then::readIn, then::archive, then::clear, then::cut}) {
    SCOPED_TRACE(int(what));
    commands.transcriptClear_but_Action();
    handOn();
    EXPECT_EQ(share(), whole);  // handed on
    turnWhileShowing(1);
    ASSERT_TRUE(view.showing());
    EXPECT_EQ(share(), whole);  // going in
    switch (what) {
      case then::readIn:
        for (int i = 0; i < 1000 && view.showing(); ++i) {
          QCoreApplication::processEvents();
          ASSERT_EQ(share(), whole);
        }
        ASSERT_FALSE(view.showing());
        break;
      case then::archive: {
        std::optional<QString> said;
        commands.archiveTranscriptThen(false, false, [&](const QString& f) { said = f; });
        receive("more");  // after the archive took the transcript
        ASSERT_TRUE(QTest::qWaitFor([&] { return said.has_value(); }, 60'000));
        EXPECT_EQ(*said, QString());
        EXPECT_TRUE(
            storedText(commands.lastArchiveID)
                .contains(QStringLiteral("Ann: first") +
                          QString(later).replace(QStringLiteral("\r\n"), QStringLiteral("\r"))));
        EXPECT_EQ(share(), 4);  // "more"
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.showing(); }, 60'000));
        EXPECT_EQ(share(), 4);
        break;
      }
      case then::clear:
        commands.transcriptClear_but_Action();
        EXPECT_EQ(share(), 0);
        turnWhileShowing(1000);
        EXPECT_EQ(share(), 0);
        break;
      case then::cut: {
        // The conversation's file is cut short behind the transcript's back: what is lost of it
        // is not kept.
        ASSERT_TRUE(QFile::resize(file, 2'000'000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.showing(); }, 60'000));
        const QString shown = view.plainText();
        const qsizetype end = shown.indexOf(QStringLiteral("\n\n[Part of this conversation"));
        ASSERT_GT(end, 0);
        // Each CR LF went in as one break, as did each CR.
        const QString readIn = shown.mid(5, end - 5);  // after "Ann: "
        ASSERT_TRUE(readIn.startsWith(QStringLiteral("first")));
        EXPECT_TRUE(QString(later)
                        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                        .replace(u'\r', u'\n')
                        .startsWith(readIn.mid(5)));
        const qsizetype crlfs = readIn.count(QStringLiteral("line\n"));
        EXPECT_LT(share(), whole);
        EXPECT_EQ(share(), textSource::utf8Length(readIn) + crlfs);
        break;
      }
    }
  }
}

TEST_F(transcriptCommandsTest, thePrintHeaderNamesTheUser) {
  EXPECT_EQ(commands.printHeader(), QStringLiteral("Printed for me on $1 $2,  Page: $3"));
}

// Save As writes every character, UTF-8, one LF a line, a piece at a time; a file that cannot be
// made is said as the save always said it.
TEST_F(transcriptCommandsTest, saveAsWritesEveryCharacter) {
  alertsSeen alerts;
  view.keepOutOfViewIn(dir.filePath(QStringLiteral("transcript out of view")));
  view.viewLimit = 64 * 1024;
  view.outOfViewLimit = 32 * 1024;
  receive("caf\u00e9\r\nsecond");
  for (int i = 0; i < 4; ++i) receive(QStringLiteral("\U0001F600 line\r\n").repeated(40'000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.showing(); }, 60'000));
  const QString path = dir.filePath("saved.txt");
  commands.askSaveAsFile = [&] { return path; };
  commands.cmdTranscriptSaveAs();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, 60'000));
  const QByteArray saved = testFiles::readFile(path);
  EXPECT_TRUE(saved.startsWith("ann: caf\xc3\xa9\nsecond\n\n"));
  EXPECT_EQ(saved, view.plainText().toUtf8());
  EXPECT_TRUE(alerts.shown.isEmpty());

  commands.askSaveAsFile = [&] { return dir.filePath("no such folder/saved.txt"); };
  commands.cmdTranscriptSaveAs();
  ASSERT_EQ(alerts.shown.size(), 1);
  EXPECT_TRUE(alerts.shown[0].startsWith(QStringLiteral("Couldn't open the file \"saved.txt\"")))
      << alerts.shown[0].toStdString();
}

// A transcript too long to lay out for printing is refused, and Save As is offered instead.
TEST_F(transcriptCommandsTest, printRefusesATranscriptTooLongAndOffersSaveAs) {
  alertsSeen alerts;
  receive(QString(200, u'x'));
  commands.printLimit = 100;
  int asked = 0;
  commands.askSaveAsFile = [&] {
    ++asked;
    return QString();
  };
  for (int answer : {2, 1}) {
    alerts.answer = answer;
    commands.cmdTranscriptPrint();
  }
  ASSERT_EQ(alerts.shown.size(), 2);
  EXPECT_TRUE(alerts.shown[0].contains(QStringLiteral("too long to print")) &&
              alerts.shown[0].contains(QStringLiteral("Save As")))
      << alerts.shown[0].toStdString();
  EXPECT_EQ(alerts.types[0], SystemAlerts::cautionAlert);
  EXPECT_EQ(asked, 1);  // only when accepted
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
  {
    auto reader = view.textReader();
    while (!reader->next(1 << 20).isEmpty()) {
    }
    ASSERT_TRUE(reader->failure().contains(file)) << "the fixture lost nothing";
  }

  alertsSeen alerts;
  // A print dialog that opens is counted and closed.
  int dialogs = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ++dialogs;
      dialog->reject();
    }
  });
  closer.start(10);
  const QString path = dir.filePath("saved.txt");
  commands.askSaveAsFile = [&] { return path; };
  commands.cmdTranscriptSaveAs();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.shown.isEmpty(); }, 60'000));
  EXPECT_FALSE(QFile::exists(path));
  commands.cmdTranscriptPrint();
  EXPECT_EQ(dialogs, 0);
  ASSERT_EQ(alerts.shown.size(), 2);
  EXPECT_TRUE(alerts.shown[0].contains(QStringLiteral("could not be saved")) &&
              alerts.shown[0].contains(file))
      << alerts.shown[0].toStdString();
  EXPECT_TRUE(alerts.shown[1].contains(QStringLiteral("could not be printed")) &&
              alerts.shown[1].contains(file))
      << alerts.shown[1].toStdString();

  archive();
  const QString stored = storedText(commands.lastArchiveID);
  EXPECT_TRUE(stored.endsWith(QStringLiteral("]\r\r")) &&
              stored.contains(QStringLiteral("[Part of this transcript could not be read back "
                                             "and is missing: could not read ") +
                              file))
      << stored.right(200).toStdString();
  ASSERT_EQ(alerts.shown.size(), 3);
  EXPECT_TRUE(alerts.shown[2].contains(QStringLiteral("part of it is missing")));
}

// While the person reads that part of an archive is missing, the archives are free to go on: a
// quit by a signal then has its own archive made without waiting for the answer.
TEST_F(transcriptCommandsTest, anArchiveTellingWhatIsMissingHoldsNoArchiveBehindIt) {
  const QString file = dir.filePath(QStringLiteral("transcript out of view"));
  view.keepOutOfViewIn(file);
  view.viewLimit = 200;
  view.outOfViewLimit = 100;
  for (int i = 0; i < 4; ++i) receive(QString(300, QChar(u'a' + i)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.showing(); }, 60'000));
  ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), 10), 0);

  std::optional<QString> quitEnd;
  QStringList shown;
  const SystemAlerts::alertPresenter previous =
      SystemAlerts::setAlertPresenter([&](const SystemAlerts::alertRequest& r) {
        shown << r.message;
        if (shown.size() == 1) {
          commands.stopAsking();
          commands.archiveTranscriptThen(true, false, [&](const QString& f) { quitEnd = f; });
          EXPECT_TRUE(QTest::qWaitFor([&] { return quitEnd.has_value(); }, 60'000));
        }
        return 1;
      });
  archive();
  SystemAlerts::setAlertPresenter(previous);
  EXPECT_EQ(quitEnd, QString());
  ASSERT_EQ(shown.size(), 1);  // the quit's archive, missing the same part, tells only the log
  EXPECT_TRUE(shown[0].contains(QStringLiteral("part of it is missing")));
}

}  // namespace
}  // namespace quillet
