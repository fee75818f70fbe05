// Each copy of a message owns its attachments: a server whose own user is among the recipients
// keeps his copy and the one it passes on apart, whatever is done to either and in whatever order
// the two roads of one message come.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "messages/attachmentsStuff.h"
#include "messages/bundleRemoval.h"
#include "messages/messagesTestSupport.h"
#include "messaging/XJmessengerServer.h"
#include "messaging/serverTestSupport.h"

namespace quillet {
namespace {

// Shows what arrives for our user as the program does: the message is not filed, its bundle
// stays in the attachments folder for the user to save or delete.
class showingMessenger : public floodMessenger {
 public:
  using floodMessenger::floodMessenger;
  bool handleMessageTypes(std::shared_ptr<XJmessage> message, const QString&, QString&) override {
    shown.push_back(message);
    return true;
  }
  std::vector<std::shared_ptr<XJmessage>> shown;
};

class ownBundlesTest : public oneNodeTest<showingMessenger> {
 protected:
  void SetUp() override {
    node->myFlagsSet("s");
    peer("bob", false, false);
    keptFolder = XJmessage::attachmentsFolder();
    XJmessage::setAttachmentsFolder(node->attachmentsFolder);
  }
  void TearDown() override { XJmessage::setAttachmentsFolder(keptFolder); }

  // Ann's mail `id` with `bytes` attached, as a receive connection hands it over: its bundle a
  // file of its own in the attachments folder.
  std::shared_ptr<XJmessage> mail(const QString& id, const QString& to, const QString& forward,
                                  const QString& from = "ann") {
    auto m = std::make_shared<XJmessage>("msg", messageOrigin{"linux", "5.0", "", from}, to);
    m->set("id", id);
    m->set("orig", "ann");
    m->set("ZQtype", "alert");
    m->set("text", "the minutes");
    if (!forward.isEmpty()) m->set("forward", forward);
    m->set("encsCat", catalogOf(QStringLiteral("count.1:size0.%1:encoding0.none:offset0.0:"
                                               "bundle_len0.%1")
                                    .arg(bytes.size())));
    const QString bundle = attachmentsStuff::XJNmakeAttachmentsFile(node->attachmentsFolder);
    QFile file(bundle);
    EXPECT_TRUE(file.open(QIODevice::NewOnly) && file.write(bytes) == bytes.size());
    m->set("encs", variant(std::shared_ptr<Serializable>(std::make_shared<fileItem>(bundle))));
    m->arrivedFrom = "127.0.0.50";
    return m;
  }
  receiveReply arrive(std::shared_ptr<XJmessage> m) { return node->handleMessage(m); }
  static QString bundlePath(XJmessage& m) {
    auto bundle = m.get("encs").as<fileItem>();
    return bundle ? bundle->path : QString();
  }
  static QByteArray bytesAt(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("gone");
  }
  // What our user was shown last, and what the copy passed on under `id` holds.
  QByteArray shownBundle() { return bytesAt(bundlePath(*messenger->shown.back())); }
  QByteArray passedOnBundle(const QString& id) {
    auto m = messenger->messages->getM(id);
    return m ? bytesAt(bundlePath(*m)) : QByteArray("not stored");
  }
  // Deletes the bundle as the main window's attachment well does when the user deletes the
  // attachments, and once he has saved them where he wants them.
  void userTakesAttachments() {
    bundleRemoval::deleteBundle(bundlePath(*messenger->shown.back()), node->attachmentsFolder);
  }

  const QByteArray bytes = QByteArray("minutes of the meeting ").repeated(13000);  // ~300 KiB
  catalogFactory<attachmentsCatalog> catalogs;
  QString keptFolder;
  int lastId = 7000;
};

// Ann wrote to Me and bob and handed the message to us for both. Whatever happens first to our
// user's copy or to the one passed on, the other keeps every byte.
TEST_F(ownBundlesTest, OurUsersCopyAndTheOnePassedOnEachKeepTheirAttachments) {
  struct testCase {
    const char* order;
    std::function<void(const QString& id)> first;
    bool shownKept;
    bool passedOnKept;
  } cases[] = {
      {"our user saves or deletes the attachments", [&](const QString&) { userTakesAttachments(); },
       false, true},
      {"bob gets his copy first",
       [&](const QString& id) { messenger->XJsenderClientFinished(nullptr, id, "bob", {}); }, true,
       false},
      {"the copy passed on goes back to ann",
       [&](const QString& id) { messenger->returnMessageToSender(id, "Delivery period expired"); },
       true, true},
  };
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.order);
    const QString id = QString::number(++lastId);
    ASSERT_EQ(arrive(mail(id, "Me;bob", "Me:bob;Me")), receiveReply::taken());
    ASSERT_EQ(messenger->sends.filter(id + " to bob").size(), 1);
    ASSERT_EQ(shownBundle(), bytes);
    ASSERT_EQ(passedOnBundle(id), bytes);
    c.first(id);
    if (c.shownKept) {
      EXPECT_EQ(shownBundle(), bytes);
    }
    if (c.passedOnKept) {
      EXPECT_EQ(passedOnBundle(id), bytes);
      // Sent, it carries the whole bundle.
      auto m = messenger->messages->getM(id);
      ASSERT_TRUE(m->buildEncodedMessage("linux", false));
      EXPECT_GT(m->encodedMessageSize, bytes.size());
    }
  }
}

// The same message direct and handed on, in either order: our user is shown it once, and the
// copy he is not shown takes nothing from the one he is, nor from the one passed on to bob.
TEST_F(ownBundlesTest, OneMessageByTwoRoadsLeavesEveryCopyKeptWhole) {
  for (const bool directFirst : {true, false}) {
    SCOPED_TRACE(directFirst ? "direct first" : "handed on first");
    const QString id = QString::number(++lastId);
    auto direct = mail(id, "Me;bob", "");
    auto handedOn = mail(id, "Me;bob", "Me:bob;Me");
    const auto shownBefore = messenger->shown.size();
    ASSERT_EQ(arrive(directFirst ? direct : handedOn), receiveReply::taken());
    ASSERT_EQ(arrive(directFirst ? handedOn : direct), receiveReply::taken());
    EXPECT_EQ(messenger->shown.size(), shownBefore + 1);
    EXPECT_EQ(shownBundle(), bytes);
    EXPECT_EQ(passedOnBundle(id), bytes);
    EXPECT_EQ(messenger->sends.filter(id + " to bob").size(), 1);
  }
  EXPECT_EQ(log.lines().filter("came by another road; shown once").size(), 2);
}

// A message to our own user and others: the node hands him a copy at once while the message
// goes on; each keeps its bundle whichever is settled first.
TEST_F(ownBundlesTest, TheCopyANodeHandsItsOwnUserHasAttachmentsOfItsOwn) {
  for (const bool ownFirst : {true, false}) {
    SCOPED_TRACE(ownFirst ? "our user takes his attachments first" : "the others get theirs first");
    auto m = mail(QString::number(++lastId), "Me;bob", "", "Me");
    const QString sent = bundlePath(*m);
    node->sendMessage(m, names("Me"), nullptr, nullptr);
    const QString shown = bundlePath(*messenger->shown.back());
    ASSERT_NE(shown, sent);
    ASSERT_EQ(bytesAt(shown), bytes);
    if (ownFirst) {
      userTakesAttachments();
      EXPECT_EQ(bytesAt(sent), bytes);
      m->deleteAttachments();
    } else {
      m->deleteAttachments();
      EXPECT_EQ(bytesAt(shown), bytes);
      userTakesAttachments();
    }
    EXPECT_FALSE(QFile::exists(sent) || QFile::exists(shown));
  }
}

// Where our user's copy and the one passed on cannot each have a bundle of their own (a full
// disk, a folder that cannot be written), the message is refused whole: its writer keeps it,
// nothing is passed on, and nothing is left here but what arrived.
TEST_F(ownBundlesTest, AMessageWhoseCopiesCannotEachHaveTheirAttachmentsIsRefusedWhole) {
  auto m = mail(QString::number(++lastId), "Me;bob", "Me:bob;Me");
  const QString arrived = bundlePath(*m);
  XJmessage::setAttachmentsFolder(dir.filePath("no such folder/attachments"));
  const receiveReply reply = arrive(m);
  XJmessage::setAttachmentsFolder(node->attachmentsFolder);
  EXPECT_FALSE(reply.accepted);
  EXPECT_TRUE(reply.text.startsWith("the attachments could not be kept: "))
      << reply.text.toStdString();
  EXPECT_TRUE(messenger->sends.isEmpty());
  EXPECT_TRUE(messenger->shown.empty());
  EXPECT_EQ(messenger->envelopes->len(), 0);
  // Its receive connection deletes the bundle of what it refused.
  EXPECT_EQ(QDir(node->attachmentsFolder).entryList(QDir::Files),
            QStringList{QFileInfo(arrived).fileName()});
}

// A message handed to us to pass on (or, by a peer that is not a server, to send back to its
// writer) that we cannot file is refused whole: by a value the store could not read back, or by
// a store that cannot be written. Nothing of it goes on or stays filed, our user is not shown
// it, and the copy made to pass on takes its bundle with it; its writer keeps it.
TEST_F(ownBundlesTest, AMessageThatCannotBeFiledToGoOnIsRefusedWhole) {
  // A byte that is not UTF-8 arrives as a character of three bytes: with a backslash before it,
  // two bytes on the wire take seven in the store's file.
  const QString unreadable = QStringLiteral(u"\\\uFFFD").repeated(8 << 20);
  struct testCase {
    const char* name;
    const char* to;
    const char* forward;
    bool server;
    bool longValue;  // else the envelope store cannot be written
  };
  std::vector<testCase> cases;
  for (const bool longValue : {true, false})
    for (const bool server : {true, false}) {
      cases.push_back({"handed on to bob", "bob", "Me:bob", server, longValue});
      cases.push_back({"ours beside bob's", "Me;bob", "Me:bob;Me", server, longValue});
    }
  for (const testCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.server ? ", a server" : ", not a server") +
                 (c.longValue ? ", a value too long" : ", a store that fails"));
    if (c.server)
      node->myFlagsSet("s");
    else
      node->myFlagsClear("s");
    const QString id = QString::number(++lastId);
    auto m = mail(id, c.to, c.forward);
    if (c.longValue) m->set("note", unreadable);
    const QString blocked = dir.filePath("envelopes/" + id);
    if (!c.longValue) {
      ASSERT_TRUE(QDir().mkpath(blocked));
    }
    const QString arrived = bundlePath(*m);
    // A server that would pass it on, or a peer that is none and would send it back, finds
    // first that it could not go on or come back within a receiver's limits (escaped for the
    // wire, its note takes 32 MiB).
    const QString why =
        !c.longValue ? XJmessenger::kNotStored
        : c.server   ? QStringLiteral("the message is too large to pass on")
                   : QStringLiteral("the message is too large to return to its writer undelivered");
    EXPECT_EQ(arrive(m), receiveReply::refused(why));
    EXPECT_TRUE(messenger->sends.isEmpty());
    EXPECT_TRUE(messenger->shown.empty());
    EXPECT_EQ(messenger->messages->len(), 0);
    EXPECT_EQ(QDir(dir.filePath("messages")).entryList(QDir::Files), QStringList());
    EXPECT_FALSE(messenger->getEnvelope(id));
    // Its receive connection deletes the bundle of what it refused: nothing else is left.
    QStringList left = QDir(node->attachmentsFolder).entryList(QDir::Files);
    left.removeAll(QFileInfo(arrived).fileName());
    EXPECT_EQ(left, QStringList());
    QFile::remove(arrived);
    QDir(blocked).removeRecursively();
  }
}

}  // namespace
}  // namespace quillet
