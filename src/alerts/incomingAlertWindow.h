#pragma once
// The incoming-alert window: the messages of one sender who is not among the main window's
// recipients, shown on top of whatever the user is doing, with "Ignore", "Answer", a "Record in
// transcript" box and a row of quick-reply buttons. Further messages from the same sender join
// it as a conversation. Its one-line reply field and the "Zib" button lie left of the visible
// area until the window is widened.
//
// The window keeps its own copy of the message it was made for, never the record the messenger
// holds. A further message's text is kept beside it, never joined to it: what waits beyond
// kLaterInMemory characters lives in a private file the host names (textSpill), so that a sender
// who goes on writing never fills the memory, and Answer, Ignore or a reply with "Record in
// transcript" hand the conversation on as the message and a reader of the later texts, which the
// main window reads a piece at a time (it reads on after the window has gone, and the file
// stays until the reader lets it go).
// The window counts the UTF-8 bytes of what it keeps (keptBytes), which the application weighs
// against what one writer may have kept. Peer text is plain text throughout; links in the first
// message are styled and open through the program's link helper on a click (press and release
// less than 3 pixels apart each way).
//
// The message field shows at most kShownLimit characters of the conversation, put in by slices
// so that no text holds the event loop; past that it says how much is not shown, and "Answer"
// puts the whole conversation in the main window's transcript.
//
// The window never takes the keyboard from another application by itself. When its reply field
// takes the focus (the person activated the window), the field and "Zib" come into view in a row
// of their own at the bottom, so what is typed shows; Return there sends as "Zib" does.
//
// No key sends by accident: Escape presses nothing, and Ctrl with a digit n sends the n-th quick
// reply only when the row has an n-th button.
//
// Made by `make`, which hands the window out with a deleter that deletes it on a later turn of
// the event loop, so that letting the last reference go inside its own close event is safe.
// It is shown by the hide-and-lock handler, never by itself. Event-loop thread only.
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "alerts/WindowAlert.h"
#include "core/list.h"
#include "messages/textSpill.h"
#include "widgets/YVbuttonsRoomClient.h"
#include "widgets/hidingAlertWindow.h"
#include "widgets/winStateWindow.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillet {

class YVbuttonGroup;
class alertHost;
class editFieldUndoable;
class slicedTextInserter;

class incomingAlertWindow : public winStateWindow,
                            public WindowAlert,
                            public hidingAlertWindow,
                            public YVbuttonsHost {
 public:
  // A window for a copy of `message`, entered in nothing yet: the caller keeps it in its alerts.
  static std::shared_ptr<incomingAlertWindow> make(XJmessage& message, alertHost& host);
  // The open windows, the one most recently made or activated first.
  static std::vector<WindowAlert*> openWindowsFrontToBack();

  // WindowAlert
  alertConversation takeConversation() override;
  qint64 keptBytes() const override { return kept; }
  QString messageID() override { return myMessageID; }
  QString from() override { return myFrom; }
  void addToConversation(const QString& text) override;
  void setTitle(const QString& date) override;
  list& ids() override { return idList; }
  void closeWindow() override { close(); }
  QWidget* widget() override { return this; }

  // YVbuttonsHost
  QWidget* control(const QString& name) override;
  QWidget& hostWindow() override { return *this; }

  // Sends a reply to `recipient` ("hang" when `hangUp`, else "alert"), first recording the
  // conversation in the main transcript when "Record in transcript" is checked. Does not close.
  void doSend(const QString& text, const QString& recipient, bool hangUp);
  // Takes the message into the main window for an answer and closes.
  void doOpen();
  // "Zib" is enabled exactly while the reply field holds text.
  void buttonEnabled();
  // Brings the reply field and "Zib" into view (once): the window grows by their row.
  void revealReply();

  // The actions, as their controls run them.
  void send_but_Action();
  void ignore_but_Action();
  void open_but_Action();
  void attachment_MouseDown();
  void save_chk_Action();
  void ZB_but_Action(QPushButton& pressed);
  // Ctrl with a digit: the quick reply of that button as an "alert"; false in every case, as
  // the key is never the window's alone.
  bool Event_KeyDown(int digit, bool command);

  // The controls, by their names.
  editFieldUndoable* Message = nullptr;
  QPushButton* ignore_but = nullptr;
  QPushButton* open_but = nullptr;
  QCheckBox* save_chk = nullptr;
  QLabel* attachment = nullptr;
  QFrame* ZBbuttonsSeparator = nullptr;
  QPushButton* ZB_but = nullptr;  // the hidden template of the quick-reply buttons
  QLineEdit* reply_txt = nullptr;
  QPushButton* send_but = nullptr;
  std::unique_ptr<YVbuttonGroup> YVb;

  // The links of the first message, two numbers each (see fieldLinks).
  QList<int32_t> URLpos;
  int32_t URLindex = -1;
  QPoint pressedAt;
  bool bringForwardApp = false;

  // The window's design size, at which the controls' places hold.
  static constexpr int designWidth = 371;
  static constexpr int designHeight = 219;
  // The most the message field shows of a conversation.
  static constexpr qsizetype kShownLimit = 32 * 1024;
  // The most characters of later texts held in memory (2 MiB): up to 32 windows may be open.
  static constexpr qsizetype kLaterInMemory = 1024 * 1024;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void Resized() override;
  void makeNewWindowState() override;
  bool isOwnState(const std::shared_ptr<quillet::windowState>& state) override;

 private:
  incomingAlertWindow(XJmessage& message, alertHost& host);
  ~incomingAlertWindow() override;
  void buildControls();
  void ZBsetupButtons();
  void doResizeZB();
  // Appends `lead` and `text` to the message field within what is left of kShownLimit, its links
  // styled and taken when `withLinks`, with a note of what does not fit.
  void showText(const QString& text, bool withLinks, const QString& lead = QString());
  bool messageMouse(QEvent* event);
  void toFront();

  alertHost& host;
  std::shared_ptr<XJmessage> message;
  // The texts that came after those in message's "text", each after its "\r\r<from>: " lead.
  textSpill laterTexts;
  qint64 kept = 0;  // UTF-8 bytes of the first message's text and of laterTexts
  QString myMessageID;
  QString myFrom;
  list idList;
  XJalertYVButtonsClient YVclient{*this};
  bool closedOnce = false;
  bool linkPressed = false;
  slicedTextInserter* inserter = nullptr;  // a child of the message field
  qsizetype shownRoom = kShownLimit;
  bool replyRevealed = false;
};

}  // namespace quillet
