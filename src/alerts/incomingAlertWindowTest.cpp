#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QWindow>
#include <functional>

#include "alerts/alertsFakes.h"
#include "alerts/incomingAlertWindow.h"
#include "core/stringUtilities.h"
#include "core/testApplication.h"
#include "core/testFiles.h"
#include "core/ui/eventLoopTurns.h"
#include "core/ui/slicedTextInserter.h"
#include "editing/editFieldUndoable.h"
#include "messages/attachmentsCatalog.h"
#include "messages/fileItem.h"
#include "widgets/YVbuttonGroup.h"
#include "widgets/anchorLayout.h"
#include "widgets/screenKeeper.h"

namespace quillet {
namespace {

using alertsFakes::arrival;

class incomingAlertWindowTest : public ::testing::Test {
 protected:
  ~incomingAlertWindowTest() override {
    windows.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  incomingAlertWindow& open(std::shared_ptr<XJmessage> m) {
    windows.push_back(incomingAlertWindow::make(*m, host));
    incomingAlertWindow& w = *windows.back();
    w.show();
    QCoreApplication::sendPostedEvents();
    return w;
  }
  bool isOpen(incomingAlertWindow& w) {
    const auto all = incomingAlertWindow::openWindowsFrontToBack();
    return std::find(all.begin(), all.end(), &w) != all.end();
  }

  // The conversation the window hands on, read back whole (small ones only).
  static QString conversationOf(incomingAlertWindow& w) {
    alertConversation taken = w.takeConversation();
    return alertsFakes::host::joined(*taken.message, taken.later.get());
  }

  alertsFakes::host host;
  std::vector<std::shared_ptr<incomingAlertWindow>> windows;
};

TEST_F(incomingAlertWindowTest, TitleNamesTheSenderAndTheMomentAndABadDateShowsAsNow) {
  const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
  struct row {
    const char* from;
    const char* date;
    QString title;  // empty: the moment is now
  };
  for (const row& r :
       {row{"alice", "3900000000", "Message from alice on 9:20:00 PM UTC 8/1/27"},
        row{"a$d", "3900000000", "Message from a$d on 9:20:00 PM UTC 8/1/27"},
        row{"bob", "junk", ""}, row{"bob", "", ""}, row{"bob", "-86400", ""},
        row{"bob", "1e300", ""}, row{"bob", "nan", ""}, row{"bob", "999999999999999", ""}}) {
    SCOPED_TRACE(r.date);
    auto& w = open(arrival(r.from, "hi", "1", r.date));
    if (!r.title.isEmpty()) {
      EXPECT_EQ(w.windowTitle(), r.title);
    } else {
      EXPECT_TRUE(w.windowTitle().startsWith("Message from bob on "))
          << w.windowTitle().toStdString();
      EXPECT_TRUE(w.windowTitle().endsWith(today)) << w.windowTitle().toStdString();
    }
    w.close();
  }
}

TEST_F(incomingAlertWindowTest, ShowsPlainTextWithoutSubjectAndKeepsItsOwnCopyOfTheMessage) {
  auto m = arrival("Ann", "Subject:  <b>Lunch</b> &amp;\rat one");
  auto& w = open(m);
  EXPECT_EQ(w.Message->toPlainText(), "<b>Lunch</b> &amp;\nat one");
  EXPECT_FALSE(w.attachment->isVisibleTo(&w));  // no attachments, no clip

  w.addToConversation("subject: More");
  w.setTitle("3900000000");
  w.ids().append("101");
  EXPECT_EQ(w.Message->toPlainText(), "<b>Lunch</b> &amp;\nat one\n\nMore");
  EXPECT_EQ(conversationOf(w), "Subject:  <b>Lunch</b> &amp;\rat one\r\rAnn: More");
  EXPECT_EQ(m->get("text").toString(), "Subject:  <b>Lunch</b> &amp;\rat one");  // untouched
  EXPECT_NE(w.takeConversation().message, m);
  EXPECT_EQ(w.ids().len(), 2);
}

// A further message costs what its own text costs: the conversation before it is neither copied
// nor moved when it arrives (appending each 8 MiB text to a conversation of tens of megabytes
// held the event loop longer as the conversation grew), and it is whole when asked for.
TEST_F(incomingAlertWindowTest, AFurtherMessageLeavesTheConversationBeforeItUntouched) {
  auto m = arrival("Ann", QString(1 << 20, u'a'));
  const QString first = m->get("text").toString();
  auto& w = open(m);
  m->set("text", QString());  // the window's copy is now the only other holder of `first`
  QString expected = first;
  for (const QString& later :
       {QStringLiteral("b"), QStringLiteral("subject: d"), QString(1 << 16, u'e')}) {
    w.addToConversation(later);
    EXPECT_FALSE(first.isDetached()) << "the conversation's earlier text was copied";
    expected += QStringLiteral("\r\rAnn: ") + (later.startsWith("subject") ? "d" : later);
  }
  EXPECT_EQ(conversationOf(w), expected);
  EXPECT_EQ(conversationOf(w), expected);  // asked again: the same
  w.addToConversation("f");
  EXPECT_EQ(conversationOf(w), expected + QStringLiteral("\r\rAnn: f"));
}

// A sender who goes on writing fills no memory: past a few megabytes the window's later texts
// live in the private file its host named, and the conversation comes back whole, in order, for
// the transcript. The file goes when the window closes, however it closes.
TEST_F(incomingAlertWindowTest, ALongConversationLivesInItsOwnFileAndComesBackWhole) {
  host.conversation = host.dir.filePath("alert conversation 1");
  const struct {
    const char* name;
    std::function<void(incomingAlertWindow&)> close;
    bool recorded;
  } closings[] = {
      {"answer", [](auto& w) { w.open_but->click(); }, true},
      {"ignore", [](auto& w) { w.ignore_but->click(); }, false},
  };
  for (const auto& closing : closings) {
    SCOPED_TRACE(closing.name);
    host.answered.clear();
    auto& w = open(arrival("Ann", "first"));
    QString expected = "first";
    qsizetype later = 0;
    for (const QString& text : {QStringLiteral(u"déjà vu € 😀 ").repeated(200'000),
                                QString(2'000'000, u'b'), QString(2'000'000, u'c')}) {
      w.addToConversation(text);
      expected += QStringLiteral("\r\rAnn: ") + text;
      later += 7 + text.size();
    }
    EXPECT_EQ(testFiles::modeOf(host.conversation), 0600);
    // At most 2 Mi characters (4 MiB) of it stay in memory.
    EXPECT_GE(QString::fromUtf8(testFiles::readFile(host.conversation)).size(),
              later - 2 * 1024 * 1024);
    closing.close(w);
    EXPECT_FALSE(isOpen(w));
    EXPECT_FALSE(QFile::exists(host.conversation));
    if (closing.recorded) {
      ASSERT_EQ(host.answered.size(), 1);
      EXPECT_TRUE(host.answered[0] == expected);
    }
  }
}

// Answering a conversation of many megabytes hands it on as it lies: the first message, unjoined,
// and a reader of the later texts that gives them in pieces as asked, in order, after the window
// has closed. The file stays on the disk until the reader goes: text answered "+" is never only
// in what a crash would lose.
TEST_F(incomingAlertWindowTest, AnswerHandsALongConversationOnInPiecesWithoutMakingItWhole) {
  host.conversation = host.dir.filePath("alert conversation 1");
  host.holdAnswers = true;
  auto& w = open(arrival("Ann", "first"));
  QString later;
  for (const char16_t c : {u'a', u'\u00e9', u'c'}) {
    const QString text(4'000'000, QChar(c));
    w.addToConversation(text);
    later += QStringLiteral("\r\rAnn: ") + text;
  }
  EXPECT_EQ(w.keptBytes(), 5 + later.toUtf8().size());
  w.open_but->click();
  EXPECT_FALSE(isOpen(w));
  EXPECT_EQ(w.keptBytes(), 0);
  EXPECT_TRUE(QFile::exists(host.conversation));
  ASSERT_EQ(host.held.size(), 1u);
  alertConversation& taken = host.held[0];
  EXPECT_EQ(taken.message->get("text").toString(), "first");
  ASSERT_TRUE(taken.later);
  EXPECT_EQ(taken.later->size(), later.size());
  EXPECT_EQ(taken.later->utf8Size(), later.toUtf8().size());
  std::unique_ptr<textSource> copy = taken.later->rest();
  qsizetype at = 0;
  for (QString piece = taken.later->next(1 << 16); !piece.isEmpty();
       piece = taken.later->next(1 << 16)) {
    ASSERT_LE(piece.size(), 1 << 16);
    ASSERT_TRUE(piece == QStringView(later).mid(at, piece.size())) << "at " << at;
    at += piece.size();
  }
  EXPECT_EQ(at, later.size());
  EXPECT_TRUE(taken.later->failure().isEmpty());
  EXPECT_EQ(taken.later->utf8Size(), 0);
  host.held.clear();
  EXPECT_TRUE(QFile::exists(host.conversation));  // a copy of the reader needs it still
  copy.reset();
  EXPECT_FALSE(QFile::exists(host.conversation));
}

// A conversation whose file cannot be read back whole (cut short by something else) is handed on
// with a reader that says what it lost: it is never recorded as if it were whole.
TEST_F(incomingAlertWindowTest, AConversationThatCannotBeReadBackWholeSaysSo) {
  host.conversation = host.dir.filePath("alert conversation 1");
  auto& w = open(arrival("Ann", "first"));
  for (int i = 0; i < 3; ++i) w.addToConversation(QString(2'000'000, u'a'));
  ASSERT_EQ(::truncate(QFile::encodeName(host.conversation).constData(), 1000), 0);
  w.save_chk->setChecked(true);
  w.ignore_but->click();
  ASSERT_EQ(host.transcript.size(), 1);
  EXPECT_TRUE(host.transcript[0].endsWith(
      QStringLiteral("[missing: could not read %1: it ends early]").arg(host.conversation)))
      << host.transcript[0].right(200).toStdString();
  EXPECT_FALSE(QFile::exists(host.conversation));
}

TEST_F(incomingAlertWindowTest, EachActionSendsRecordsAndClosesAsItShould) {
  struct row {
    const char* name;
    bool record;
    std::function<void(incomingAlertWindow&)> act;
    QStringList sent, transcript, answered;
    QString closed;
  };
  const std::vector<row> rows = {
      {"ignore", false, [](auto& w) { w.ignore_but->click(); }, {}, {}, {}, "100 0"},
      {"ignore recorded",
       true,
       [](auto& w) { w.ignore_but->click(); },
       {},
       {"Ann: hi"},
       {},
       "100 0"},
      {"answer", false, [](auto& w) { w.open_but->click(); }, {}, {}, {"hi"}, "100 1"},
      {"answer recorded", true, [](auto& w) { w.open_but->click(); }, {}, {}, {"hi"}, "100 1"},
      {"zib",
       false,
       [](auto& w) {
         w.reply_txt->setText("on my way");
         w.send_but->click();
       },
       {"hang to Ann re 100: on my way"},
       {},
       {},
       "100 0"},
      {"zib recorded",
       true,
       [](auto& w) {
         w.reply_txt->setText("on my way");
         w.send_but->click();
       },
       {"hang to Ann re 100: on my way"},
       {"Ann: hi", "Me: on my way [Hang Up]"},
       {},
       "100 0"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    host.sent.clear();
    host.transcript.clear();
    host.answered.clear();
    host.closed.clear();
    auto& w = open(arrival("Ann", "hi"));
    w.save_chk->setChecked(r.record);
    r.act(w);
    EXPECT_EQ(host.sent, r.sent);
    EXPECT_EQ(host.transcript, r.transcript);
    EXPECT_EQ(host.answered, r.answered);
    EXPECT_EQ(host.closed, QStringList{r.closed});
    EXPECT_FALSE(isOpen(w));
    EXPECT_FALSE(host.detached);
  }
}

TEST_F(incomingAlertWindowTest, ZibNeedsTextAndEscapeNeverSends) {
  auto& w = open(arrival("Ann", "hi"));
  EXPECT_FALSE(w.send_but->isEnabled());
  w.reply_txt->setText("x");
  EXPECT_TRUE(w.send_but->isEnabled());
  for (QWidget* focus : {static_cast<QWidget*>(w.reply_txt), static_cast<QWidget*>(w.Message),
                         static_cast<QWidget*>(&w)}) {
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Escape);
  }
  EXPECT_TRUE(host.sent.isEmpty());
  EXPECT_TRUE(host.answered.isEmpty());
  EXPECT_TRUE(isOpen(w));
}

// The reply field lies out of view until it takes the focus; then it and "Zib" come into view in
// a row of their own, so what is typed shows, and Return sends it as "Zib" does.
TEST_F(incomingAlertWindowTest, TheReplyFieldShowsWhatIsTypedAndReturnSendsIt) {
  auto& w = open(arrival("Ann", "Lunch?"));
  const int designed = w.height();
  QApplication::setActiveWindow(&w);
  w.reply_txt->setFocus(Qt::ActiveWindowFocusReason);
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.reply_txt->hasFocus());
  EXPECT_GT(w.height(), designed);
  for (QWidget* control : {static_cast<QWidget*>(w.reply_txt), static_cast<QWidget*>(w.send_but)}) {
    SCOPED_TRACE(control->objectName().toStdString());
    EXPECT_TRUE(w.rect().contains(control->geometry()));
    for (QWidget* other : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other != w.reply_txt && other != w.send_but && other->isVisibleTo(&w)) {
        EXPECT_FALSE(other->geometry().intersects(control->geometry()))
            << other->objectName().toStdString();
      }
    }
  }
  QTest::keyClick(w.reply_txt, Qt::Key_Return);  // empty: nothing to send
  EXPECT_TRUE(host.sent.isEmpty());
  QTest::keyClicks(w.reply_txt, "On my way");
  EXPECT_EQ(w.reply_txt->text(), "On my way");
  QTest::keyClick(w.reply_txt, Qt::Key_Return);
  EXPECT_EQ(host.sent, QStringList{"hang to Ann re 100: On my way"});
  EXPECT_FALSE(isOpen(w));
}

// An alert that the person has put down at the screen's bottom edge grows by its reply row
// when the field takes the focus, and comes up as far as it must to stay wholly on the screen.
TEST_F(incomingAlertWindowTest, GrownForTheReplyItStaysOnTheScreen) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  screenKeeper keeper;
  auto& w = open(arrival("Ann", "Lunch?"));
  // This platform activates a window as it shows: the reply field is left for later.
  w.ignore_but->setFocus();
  auto turnUntil = [](int ms, const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && !waited.hasExpired(ms))
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  };
  turnUntil(1200, [] { return false; });  // past the time a new window is given to settle
  const int designed = w.height();
  const int frameBelow = w.frameGeometry().bottom() - w.geometry().bottom();
  const QPoint low(100, room.bottom() - frameBelow - designed + 1);
  w.windowHandle()->setPosition(low);  // as the window manager moves it for the person
  turnUntil(kOutcomeWaitMs, [&] { return w.geometry().topLeft() == low; });
  ASSERT_EQ(w.geometry().topLeft(), low);
  ASSERT_TRUE(room.contains(w.frameGeometry()));

  QApplication::setActiveWindow(&w);
  w.reply_txt->setFocus(Qt::ActiveWindowFocusReason);
  QCoreApplication::processEvents();
  ASSERT_GT(w.height(), designed);
  const QRect frame = w.frameGeometry();
  EXPECT_TRUE(room.contains(frame))
      << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  EXPECT_EQ(w.geometry().x(), low.x());  // up, not aside
}

TEST_F(incomingAlertWindowTest, TheClipShowsOnlyWithAttachmentsAndAnswersWithDetaching) {
  auto m = arrival("Ann", "files");
  m->set("encs", std::make_shared<fileItem>("/nowhere/12345"));
  m->set("encsCat", std::make_shared<attachmentsCatalog>());
  auto& w = open(m);
  ASSERT_TRUE(w.attachment->isVisibleTo(&w));
  QTest::mouseClick(w.attachment, Qt::LeftButton);
  EXPECT_EQ(host.answered, QStringList{"files"});
  EXPECT_TRUE(host.detached);
  EXPECT_EQ(host.closed, QStringList{"100 1"});
}

TEST_F(incomingAlertWindowTest, RecordInTranscriptIsRememberedForTheNextWindow) {
  auto& first = open(arrival("Ann", "hi"));
  EXPECT_FALSE(first.save_chk->isChecked());
  first.save_chk->setChecked(true);
  EXPECT_TRUE(host.prefs.get("saveZibBacks").toBool());
  ZQprefs reread(host.dir.path());
  EXPECT_TRUE(reread.get("saveZibBacks").toBool());  // saved at once
  auto& second = open(arrival("Bob", "hi", "200"));
  EXPECT_TRUE(second.save_chk->isChecked());
}

TEST_F(incomingAlertWindowTest, ControlsTakeTheirPlacesAndFollowTheirLocks) {
  auto& w = open(arrival("Ann", "hi"));
  auto at = [](QWidget* c) { return c->geometry(); };
  // The design's left and top edges; the fonts may have made a control taller, and the window
  // with it, never moved a control that keeps to the left or top.
  EXPECT_EQ(at(w.Message).topLeft(), QPoint(25, 14));
  EXPECT_EQ(at(w.Message).width(), w.width() - 25 - 20);
  EXPECT_EQ(at(w.attachment), QRect(7, 14, 8, 16));
  EXPECT_EQ(at(w.reply_txt).topLeft(), QPoint(-412, 214));
  EXPECT_EQ(at(w.reply_txt).width(), 250);
  EXPECT_EQ(at(w.send_but).topLeft(), QPoint(-412, 215));
  EXPECT_EQ(at(w.ZBbuttonsSeparator).left(), 25);
  EXPECT_EQ(at(w.ZBbuttonsSeparator).right(), at(w.Message).right());
  EXPECT_EQ(at(w.open_but).right(), at(w.Message).right());
  EXPECT_EQ(at(w.open_but).left() - at(w.ignore_but).right(), 286 - (209 + 65) + 1);
  EXPECT_EQ(at(w.save_chk).left(), 23);

  // Wide enough for one row of quick replies, so that the row takes no room below.
  w.resize(w.size() + QSize(1000, 0));
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(w.YVb->extraRows, 0);
  const QRect message = at(w.Message), ignore = at(w.ignore_but), answer = at(w.open_but),
              save = at(w.save_chk), reply = at(w.reply_txt), zib = at(w.send_but);
  w.resize(w.size() + QSize(500, 40));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(at(w.Message).size(), message.size() + QSize(500, 40));
  EXPECT_EQ(at(w.ignore_but).topLeft(), ignore.topLeft() + QPoint(500, 40));
  EXPECT_EQ(at(w.open_but).topLeft(), answer.topLeft() + QPoint(500, 40));
  EXPECT_EQ(at(w.save_chk).topLeft(), save.topLeft() + QPoint(0, 40));
  EXPECT_EQ(at(w.reply_txt), QRect(reply.topLeft(), reply.size() + QSize(500, 0)));
  EXPECT_EQ(at(w.send_but), zib.translated(500, 0));  // now inside the window
  EXPECT_TRUE(w.rect().contains(at(w.send_but)));
}

TEST_F(incomingAlertWindowTest, TheRowHasTheEightDefaultRepliesInOrder) {
  auto& w = open(arrival("Ann", "hi"));
  ASSERT_NE(w.YVb, nullptr);
  QStringList captions;
  for (const auto& b : w.YVb->buttons()) {
    captions << YVbuttonGroup::captionOf(*b);
    EXPECT_TRUE(b->isVisibleTo(&w));
    EXPECT_TRUE(w.rect().contains(b->geometry())) << b->geometry().x();
  }
  EXPECT_EQ(captions, QStringList({"Yes", "No", "OK", "Thanks", "I'm Busy", "Take Message",
                                   "I'll Take It", "Hold"}));
  EXPECT_FALSE(w.ZB_but->isVisibleTo(&w));

  // The row closes the tab order: from the reply field, one step back is its last button.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w, kOutcomeWaitMs));
  EXPECT_EQ(QApplication::focusWidget(), w.reply_txt);  // the window opens there
  QTest::keyClick(w.reply_txt, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), w.YVb->buttons().back().get());
}

TEST_F(incomingAlertWindowTest, CtrlDigitSendsAnAlertAndAClickAHangUp) {
  struct row {
    const char* name;
    std::function<void(incomingAlertWindow&)> act;
    QStringList sent;
  };
  const std::vector<row> rows = {
      {"ctrl+1",
       [](auto& w) { QTest::keyClick(w.reply_txt, Qt::Key_1, Qt::ControlModifier); },
       {"alert to Ann re 100: Yes."}},
      {"ctrl+5",
       [](auto& w) { QTest::keyClick(w.Message, Qt::Key_5, Qt::ControlModifier); },
       {"alert to Ann re 100: I'm busy right now. Please try again later."}},
      {"click", [](auto& w) { w.YVb->buttons().front()->click(); }, {"hang to Ann re 100: Yes."}},
      {"ctrl+0", [](auto& w) { QTest::keyClick(w.reply_txt, Qt::Key_0, Qt::ControlModifier); }, {}},
      {"ctrl+9", [](auto& w) { QTest::keyClick(w.reply_txt, Qt::Key_9, Qt::ControlModifier); }, {}},
      {"1 alone", [](auto& w) { QTest::keyClick(w.reply_txt, Qt::Key_1); }, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    host.sent.clear();
    auto& w = open(arrival("Ann", "hi"));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, kOutcomeWaitMs));
    w.reply_txt->setFocus();
    r.act(w);
    EXPECT_EQ(host.sent, r.sent);
    EXPECT_EQ(isOpen(w), r.sent.isEmpty());
    w.close();
  }
}

TEST_F(incomingAlertWindowTest, CtrlDigitNeverReachesPastTheButtonsTheRowHas) {
  auto& w = open(arrival("Ann", "hi"));
  // The store grows after the row was built: a ninth reply has no button here.
  host.zibBacks.set("Later", "Later.");
  host.zibBacks.set("_", host.zibBacks.get("_").toString() + "\tLater");
  EXPECT_FALSE(w.Event_KeyDown(9, true));
  EXPECT_TRUE(host.sent.isEmpty());
  EXPECT_FALSE(w.Event_KeyDown(2, false));
  EXPECT_TRUE(host.sent.isEmpty());

  // No quick replies at all: no row, and no key sends.
  host.zibBacks.clear();
  auto& bare = open(arrival("Bob", "hi", "200"));
  EXPECT_TRUE(bare.YVb == nullptr || bare.YVb->buttons().empty());
  bare.Event_KeyDown(1, true);
  EXPECT_TRUE(host.sent.isEmpty());
  EXPECT_TRUE(isOpen(bare));
}

TEST_F(incomingAlertWindowTest, ANarrowWindowWrapsTheRowAndShrinksTheMessageField) {
  auto& w = open(arrival("Ann", "hi"));
  w.resize(w.width() + 2000, w.height());  // one row
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(w.YVb->extraRows, 0);
  const QRect message = w.Message->geometry(), answer = w.open_but->geometry(),
              save = w.save_chk->geometry(), separator = w.ZBbuttonsSeparator->geometry();
  w.resize(w.minimumWidth(), w.height());
  QCoreApplication::sendPostedEvents();
  const int rows = w.YVb->extraRows;
  ASSERT_GT(rows, 0);
  EXPECT_EQ(w.Message->height(), message.height() - 28 * rows);
  EXPECT_EQ(w.save_chk->y(), save.y() - 28 * rows);
  EXPECT_EQ(w.open_but->y(), answer.y() - 28 * rows);
  EXPECT_EQ(w.ZBbuttonsSeparator->y(), separator.y() - 28 * rows);
  for (const auto& b : w.YVb->buttons()) {
    EXPECT_GT(b->y(), w.ZBbuttonsSeparator->y());
    EXPECT_TRUE(w.rect().contains(b->geometry()));
  }
  w.resize(w.width() + 2000, w.height());  // the room comes back
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(w.YVb->extraRows, 0);
  EXPECT_EQ(w.Message->y(), message.y());
  EXPECT_EQ(w.Message->height(), message.height());
  EXPECT_EQ(w.save_chk->y(), save.y());
}

// A message of any size opens its window without holding the event loop. The field shows the
// first part and says what it leaves out; the window's message keeps every character, for the
// transcript.
TEST_F(incomingAlertWindowTest, ALongMessageIsShownInSlicesAndInPart) {
  const struct {
    const char* name;
    QString text;
    qsizetype links;  // styled in the field
    bool whole;       // shown whole
  } shapes[] = {
      {"1 MiB in one line", eventLoopTurns::unbrokenLine(1 << 20), 0, false},
      {"3,000 links", eventLoopTurns::manyLinks(3'000), 3'000, true},
      {"100,000 links in 1 MiB", eventLoopTurns::manyLinks(100'000),
       incomingAlertWindow::kShownLimit / 10 + 1, false},
  };
  // Each slice as large as the fastest machine makes it.
  const eventLoopTurns::stoppedSliceClock fastest;
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    auto& w = open(arrival("Ann", shape.text));
    // What bounds the time the loop is held: no turn, the window's opening included, changes and
    // reads more than a person can wait for.
    const qsizetype first = w.Message->document()->characterCount() - 1;
    const auto shown = [&] { return slicedTextInserter::plainText(*w.Message->document()); };
    eventLoopTurns::charactersWorked changed(*w.Message->document());
    const eventLoopTurns::work turns = eventLoopTurns::untilDone(
        changed, [&] { return shown() == shape.text || shown().endsWith(u']'); }, 10'000);
    EXPECT_LE(std::max(first, turns.most), eventLoopTurns::kTurnMost)
        << first << " at once, then " << turns.slices << " slices";
    EXPECT_EQ(conversationOf(w).size(), shape.text.size());
    if (shape.whole) {
      EXPECT_TRUE(shown() == shape.text);
    } else {
      const qsizetype left = shape.text.size() - incomingAlertWindow::kShownLimit;
      EXPECT_TRUE(shown().endsWith(
          QStringLiteral("\n[%1 more characters are not shown here. \"Answer\" puts the whole "
                         "message in the transcript.]")
              .arg(QLocale::system().toString(left))))
          << shown().right(200).toStdString();
    }
    EXPECT_EQ(w.URLpos.size(), 2 * shape.links);
    w.close();
  }
}

// --- links ---------------------------------------------------------------------------------------

class alertLinksTest : public incomingAlertWindowTest {
 protected:
  alertLinksTest() {
    stringUtilities::setURLOpener([this](const QUrl& url) {
      opened << url.toString();
      return true;
    });
  }
  ~alertLinksTest() override { stringUtilities::setURLOpener(nullptr); }

  // The middle of character `c` of the field, in viewport coordinates.
  static QPoint charPoint(incomingAlertWindow& w, int c) {
    QTextCursor cursor(w.Message->document());
    cursor.setPosition(c);
    const QRect left = w.Message->cursorRect(cursor);
    cursor.setPosition(c + 1);
    const QRect right = w.Message->cursorRect(cursor);
    return QPoint((left.x() + right.x()) / 2, left.center().y());
  }
  QStringList opened;
};

TEST_F(alertLinksTest, OnlyTheLinksOwnCharactersShowTheHand) {
  auto& w = open(arrival("Ann", "see www.example.com now"));
  ASSERT_EQ(w.URLpos, (QList<int32_t>{4, 20}));
  QWidget* view = w.Message->viewport();
  for (int c = 3; c <= 20; ++c) {
    SCOPED_TRACE(c);
    QTest::mouseMove(view, charPoint(w, c));
    QMouseEvent move(QEvent::MouseMove, charPoint(w, c), view->mapToGlobal(charPoint(w, c)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    const bool onLink = c >= 4 && c <= 18;
    EXPECT_EQ(view->cursor().shape(), onLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
  }
}

TEST_F(alertLinksTest, AReleaseOpensTheLinkOnlyWithinThreePixelsEachWay) {
  struct row {
    int dx, dy;
    bool opens;
  };
  for (const row& r :
       {row{0, 0, true}, row{2, 2, true}, row{-2, -2, true}, row{3, 0, false}, row{0, 3, false},
        row{-3, 0, false}, row{0, -3, false}, row{5, 0, false}, row{-50, 0, false}}) {
    SCOPED_TRACE(QString("%1,%2").arg(r.dx).arg(r.dy).toStdString());
    opened.clear();
    auto& w = open(arrival("Ann", "mail ann@example.com or see www.example.com"));
    QWidget* view = w.Message->viewport();
    const QPoint press = charPoint(w, 10);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, press + QPoint(r.dx, r.dy));
    EXPECT_EQ(opened, r.opens ? QStringList{"mailto:ann@example.com"} : QStringList{});
    EXPECT_EQ(w.Message->textCursor().selectedText(), "ann@example.com");  // selected either way
    w.close();
  }
}

// A peer's right-to-left override reorders nothing after it, and a copy and a link's address
// are the text exactly as it came.
TEST_F(alertLinksTest, ADirectionalControlReordersNothingAndIsKept) {
  const QString text = QStringLiteral(u"invoice\u202etxt.exe see www.ab.cd/\u202ex");
  auto& w = open(arrival("Ann", text));
  for (int c = 7; c < 15; ++c) EXPECT_LT(charPoint(w, c).x(), charPoint(w, c + 1).x()) << c;
  w.Message->selectAll();
  w.Message->copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
  QWidget* view = w.Message->viewport();
  const QPoint press = charPoint(w, int(text.indexOf(QStringLiteral("www"))) + 4);
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, press);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, press);
  EXPECT_EQ(
      opened,
      QStringList{stringUtilities::linkToOpen(QStringLiteral(u"www.ab.cd/\u202ex")).toString()});
}

TEST_F(alertLinksTest, LinksOfALaterMessageArePlainText) {
  auto& w = open(arrival("Ann", "first"));
  w.addToConversation("see www.example.com");
  EXPECT_TRUE(w.URLpos.isEmpty());
  const int at = w.Message->toPlainText().indexOf("example");
  QWidget* view = w.Message->viewport();
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, charPoint(w, at));
  EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
}  // namespace quillet
