#pragma once
// The program's main window: the transcript at the top left, the composition field below it, the
// recipient list on the right, Send and Hang up, the groups, attachments and reminder pop-ups,
// the transcript buttons, the attachment well of received files and the row of quick-reply
// buttons at the bottom. There is one for the whole run; its close box hides the program, and it
// closes only when the program quits, saving its layout.
//
// Every control has its place and edge locks in one table (WindowMain.cpp), in the coordinates
// of the content area below the menu bar, at the design size 582 x 465; the anchored layout
// places them. Height() and setHeight() of the saved layout count the content area only.
//
// The application reaches it as mainWindowView and arrivalMainWindow; it reaches the
// application through mainWindowHost. Event-loop thread only.
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "mainwindow/arrivalMainWindow.h"
#include "mainwindow/mainWindowView.h"
#include "mainwindow/pellomWinState.h"
#include "widgets/YVbuttonsRoomClient.h"
#include "widgets/menuHandlingControl.h"
#include "widgets/winStateWindow.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace quillet {

class XJattacher;
class XJtransferProgress;
class YVbuttonGroup;
class YVbuttonGroupClient;
class anchorLayout;
class bevelPopUp;
class divider;
class editFieldUndoable;
class flasher;
class funniesLine;
class liveSpellingField;
class mainAttachmentWell;
class mainRecipientList;
class mainTranscript;
class mainWindowAttachments;
class mainWindowHost;
class reminderPopUp;
class qtProgressBarView;
class qtStaticTextView;
class sendProgress;
class typeAhead;
class zbDisclosure;

class WindowMain : public winStateWindow,
                   public mainWindowView,
                   public arrivalMainWindow,
                   public menuHandlingControl,
                   public YVbuttonsHost,
                   public pellomWindow {
  Q_OBJECT

 public:
  // The content area's design size.
  static constexpr int designWidth = 582;
  static constexpr int designHeight = 465;

  // Builds the window with all its controls, applies or makes its saved layout and shows it.
  explicit WindowMain(mainWindowHost& host);
  ~WindowMain() override;

  // --- mainWindowView ----------------------------------------------------------------------
  void Show() override;
  QWidget* widget() override { return this; }
  void attachmentsAdd(const QStringList& files) override;
  void enableOutBoxButtons() override;
  void startSpellInitialize() override;
  void setScanningVisible(bool visible) override;
  void addMessageTextToTranscript(const QString& from, const QString& text, const QString& note,
                                  const list& recipients, double date) override;
  void setMessageTextStyle(const TextAttributes& style) override;
  void setDestListStyle(const TextAttributes& style) override;
  void replaceTranscriptStyle(const TextAttributes& oldStyle,
                              const TextAttributes& newStyle) override;
  void replaceSpellErrorStyle(const TextAttributes& oldStyle,
                              const TextAttributes& newStyle) override;
  void setSortByLastName(bool on) override;
  void autoSpell(bool on) override;
  void setSelectAllRecipients(bool on) override;
  void setShowTimestamps(bool on) override;
  void setShowRecipients(bool on) override;
  void setFunniesVisState(bool visible) override;
  void setReturnKeySends(bool on) override { returnKeySends = on; }
  void setCopyPref(bool on) override { copyWithStyle = on; }

  // --- arrivalMainWindow -------------------------------------------------------------------
  void addMessageToTranscript(std::shared_ptr<XJmessage> message) override;
  void addConversationToTranscript(std::shared_ptr<XJmessage> message,
                                   std::unique_ptr<textSource> later) override;
  qint64 unarchivedTextOf(const QString& sender) const override;
  bool isNewMessage(std::shared_ptr<XJmessage> message) override;
  void doHangup(std::shared_ptr<XJmessage> message) override;
  void selectDestsFromString(const QString& names) override;
  void clearAllSelections() override;
  void selectDest(const QString& name) override;
  void addAttachments(const QString& id, const QString& bundle,
                      std::shared_ptr<attachmentsCatalog> catalog) override;
  void setAttachmentWellVisible(bool visible) override;
  void detatchAll(bool deleteThem) override;

  // --- menus -------------------------------------------------------------------------------
  bool hasMenuHandler(const QString& name) const override;
  bool menuHandler(const QString& name) override;
  void EnableMenuItems(const itemLookup& item) override;

  // --- YVbuttonsHost -----------------------------------------------------------------------
  QWidget* control(const QString& name) override;
  QWidget& hostWindow() override { return *this; }

  // --- composition and sending -------------------------------------------------------------
  void clearMainWindowSetup_(bool clearText);
  void clearMainWindowSetup();
  void cmdSendMessage();
  void send(const QString& type, const QString& text, std::shared_ptr<XJattacher> attacher,
            const QImage* icon, double reminderTime, const QString& note);
  // Enter, or Return as "returnSends" wants it (`command`: Ctrl is held); true when it sent.
  bool keyboardSendMail(const QString& key, bool command);
  bool selectNextField();
  bool attachmentCheckFails();
  void attachmentsClear();
  // "Add Attachment…" and "Delete Attachments".
  void cmdGetAddAttachment();
  void cmdDeleteAttachments();
  // Whether received attachments wait in the well.
  bool attachWellVisible() override;
  void cmdTranscriptArchive(bool atQuit, bool askNote) override;
  void archiveTranscriptThen(bool atQuit, bool askNote, archiveDone done) override;
  bool keepTranscriptForNextStart() override;
  void archiveKeptTranscript(const QString& file, const QString& from, const QString& archived,
                             archiveDone done) override;
  void cmdTranscriptArchiveAfterBug() override;
  void stopAsking() override;

  // --- hang-up -----------------------------------------------------------------------------
  void cmdSendHangup();

  // --- quick-reply bar ---------------------------------------------------------------------
  void ZBsetupButtons();
  void ZBsetVisible(bool visible);
  void ZBsetBottomLock(bool lock);
  void ZBdoResize();
  void cmdSendZibBackMessage(int32_t index);

  // --- keys and commands -------------------------------------------------------------------
  // A key that no control took (`command`: Ctrl is held); true when the window took it.
  bool Event_KeyDown(const QString& key, bool command, bool shift);
  // The window's command keys: Ctrl+N, Ctrl+Shift+0, Ctrl+digit, Ctrl+Shift+digit.
  bool handleSpecialCommandKeys(const QString& key, bool shift);
  bool handleSpecialCommandKeysWithTranslation(const QString&) { return false; }
  void cmdScanNetwork();
  void setWindowAdminState(bool open);
  void selectAllDests();

  // --- the components and controls, for the window's helpers and tests --------------------
  mainWindowHost& host;
  mainTranscript& transcript() { return *inBoxPart; }
  mainRecipientList& recipients() { return *destsPart; }
  mainAttachmentWell& attachmentWell() { return *wellPart; }
  // Null until the window has opened.
  mainWindowAttachments* composedAttachments() { return attachmentsPart.get(); }
  liveSpellingField& composition() { return *outBoxPart; }
  reminderPopUp& reminder() { return *reminderPart; }
  anchorLayout& layoutTable() { return *places; }
  YVbuttonGroup* quickReplies() { return YVb.get(); }

  QLabel* funnies_stxt = nullptr;
  editFieldUndoable* outBox = nullptr;
  QWidget* dests_lb = nullptr;
  QPushButton* send_but = nullptr;
  QWidget* attach_well_mac = nullptr;
  QWidget* attach_well_pic = nullptr;
  QLabel* scanning = nullptr;
  QProgressBar* transferProgressBar = nullptr;
  QLabel* transferProgressCaption = nullptr;
  QLabel* flasherPic = nullptr;
  QPushButton* hangup_but = nullptr;
  QFrame* winMenuSeparator = nullptr;
  bevelPopUp* groups_bvb = nullptr;
  QWidget* reminder_bvb = nullptr;
  bevelPopUp* attachments_bvb = nullptr;
  divider* v_div = nullptr;
  divider* h_div = nullptr;
  typeAhead* destGuessField = nullptr;
  QToolButton* transcriptArchive_but = nullptr;
  QToolButton* transcriptClear_but = nullptr;
  QToolButton* transcriptPrint_but = nullptr;
  QToolButton* transcriptSaveAs_but = nullptr;
  QFrame* ZBbuttonsSeparator = nullptr;
  zbDisclosure* zb_pop = nullptr;
  QWidget* inBox = nullptr;

  // --- fields ------------------------------------------------------------------------------
  std::shared_ptr<XJattacher> attachments;  // made on the first attachment
  std::unique_ptr<XJtransferProgress> transferProgress;
  std::unique_ptr<flasher> newMessageFlasher;
  bool spellerInitialized = false;
  std::unique_ptr<QWidget> adminDrawer;
  QString destClue;
  QString destGuess;
  QString lastFrom;
  bool showTimestamps = false;
  bool showRecipients = false;
  bool doingUnlockedBottomResize = false;
  bool canHangUp = false;
  // The archive of a received hang-up waits for a later turn of the loop (its note dialog must
  // not open while an arrival is handled); the hang-ups that come meanwhile join that archive.
  bool hangupArchiveQueued = false;
  bool returnKeySends = false;
  bool copyWithStyle = false;
  bool activated = false;

 protected:
  // winStateWindow
  void makeNewWindowState() override;
  bool isOwnState(const std::shared_ptr<quillet::windowState>& state) override;
  void Resized() override;

  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 public:
  // The content area below the menu bar, as the saved layout counts it.
  int32_t Height() override;
  int32_t MinHeight() override;
  void setHeight(int32_t height) override;
  // The room the menu bar takes above the content area.
  int menuBarRoom() const;

  // The controls follow a resize: dividers back inside their limits, quick replies rewrapped.
  void Event_Resizing();
  void Event_Resized();
  // A control's place in the content area's coordinates.
  QRect placeOf(const QWidget* control) const;

  // --- pellomWindow ------------------------------------------------------------------------
  int32_t dividerH() override;
  int32_t dividerV() override;
  QRect transcriptPlace() override { return placeOf(inBox); }
  QRect compositionPlace() override;
  QRect recipientsPlace() override { return placeOf(dests_lb); }
  void moveDividers(int32_t deltaH, int32_t deltaV) override;
  bool quickRepliesShown() override;
  int32_t quickRepliesTop() override;
  int32_t quickRepliesHeight() override;
  void showQuickReplies(bool shown) override;
  void layoutNow() override;

 private:
  void makeControls();
  void Event_Open();
  void dividersOpen();
  void v_div_doMove(int32_t delta);
  void h_div_doMove(int32_t delta);
  void dividersDragFinished();
  bool outBox_KeyDown(const QString& key);
  bool outBox_commandKey(const QString& key);
  bool Event_CancelClose();
  // Copy or Cut as plain text (copyWithStyle off); true when it dealt with the command.
  bool copyPlain(bool cut);
  // The controls that keep their places when the program shows or hides the quick replies.
  std::vector<QWidget*> bottomLocked();
  void Event_Close();
  // The transcript's echo on standard output, so a run without a display can be followed.
  void echo(const QString& line);
  // What follows a received message or conversation in the transcript: its echo, and Hang Up
  // enabled.
  void afterArrival(XJmessage& message);
  void menuBarChanged();

  std::unique_ptr<mainTranscript> inBoxPart;
  std::unique_ptr<funniesLine> funnies;
  std::unique_ptr<mainRecipientList> destsPart;
  std::unique_ptr<mainAttachmentWell> wellPart;
  std::unique_ptr<mainWindowAttachments> attachmentsPart;
  std::unique_ptr<liveSpellingField> outBoxPart;
  std::unique_ptr<reminderPopUp> reminderPart;
  std::unique_ptr<qtProgressBarView> barView;
  std::unique_ptr<qtStaticTextView> captionView;
  std::unique_ptr<sendProgress> progressDisplay;
  std::unique_ptr<YVbuttonGroupClient> YVclient;
  std::unique_ptr<YVbuttonGroup> YVb;
  anchorLayout* places = nullptr;  // the window's layout, owned by the window
  std::map<QString, QWidget*> byName;
  bool commandHeld = false;  // of the key being handled
  int knownMenuBarRoom = 0;
  bool closing = false;
};

}  // namespace quillet
