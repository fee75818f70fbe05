#pragma once
// The archive window: the stored transcripts and messages of one folder at a time in a list, one
// of them open in a read-only view in the list's place, and the archive's commands (open, print,
// save, delete or move to the Trash, find, status marks, folders). The application makes the one
// window when it is first shown; its close box and Ctrl+W only hide it, and it closes for good only
// at quit (closeAtQuit), when it empties the Trash if "trashOptions" is -1 and stores its
// visibility.
//
// The folder shown is the caption of the folder pop-up; the window keeps no other record of it.
// Menus whose items come from the user's folders act by item position, never by item text.
//
// The window owns no data: the transcripts are the messenger's, reached through the list's
// messageListMessenger; the folders are the ZQfolders store. All of it must outlive the window.
// Main thread only.
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <map>
#include <memory>

#include "archive/archiveWindowView.h"
#include "core/textSource.h"
#include "core/ui/printingUtilities.h"
#include "core/ui/slicedTextInserter.h"
#include "widgets/HCMenu.h"
#include "widgets/winStateWindow.h"

class QAction;
class QLocale;
class QTextEdit;

namespace quillet {

class archiveHost;
class bevelPopUp;
class findState;
class messageList;
class messageListMessenger;
class preferences;
class textPump;
class XJenvelope;
class XJmessage;
class ZQfolders;

class WindowArchives : public winStateWindow, public archiveWindowView {
 public:
  WindowArchives(archiveHost& host, preferences& prefs, preferences& winStates, ZQfolders& folders,
                 messageListMessenger& messenger);
  ~WindowArchives() override;

  // ==== archiveWindowView ======================================================================
  bool isFolderCurrent(int32_t folderID) override;
  void updateMessage(const QString& id) override;
  void insertRow(const std::shared_ptr<XJenvelope>& envelope) override;
  void messageIDwasDeleted(const QString& id) override;
  void setMessageTextStyle(const TextAttributes& style) override;
  void setMessageListStyle(const TextAttributes& style) override;
  void replaceTranscriptStyle(const TextAttributes& oldStyle,
                              const TextAttributes& newStyle) override;
  void setCopyPref(bool on) override { copyWithStyle = on; }
  QString folderCaption() override;
  void setupFoldersMenus(const QString& current) override;
  void doEmptyTrash() override;
  void cmdLoadFolder(const QString& name) override;
  void folderChanged(int32_t folderID) override;
  QWidget* widget() override { return this; }
  void showFolder(const QString& name) override;
  void closeAtQuit() override;

  // ==== folders ================================================================================
  void folders_ftab_Open();
  void folders_ftab_MouseDown();
  void folders_ftab_Change(HCMenu* menu);
  // The folder menu's command at `index` of FolderMenu (by position, never by text).
  void folderClick(int32_t index);
  void folderNew();
  bool nameFolder(QString& name);
  void folderRename();
  void cmdFolderNew(const QString& name);
  void cmdFolderRename(const QString& oldName, const QString& newName);
  void cmdFolderDelete();
  // The folder an item of "Transfer To" moves to, by its place; 0 for a separator.
  int32_t transferTarget(int32_t index);

  // ==== the transcript view ====================================================================
  bool isMessageOpen() const;
  void cmdOpenClose(bool animate);
  // The stored message `id`: its type, sender, recipients, text and date (total seconds). A text
  // too long to read whole here is left out (empty, and `textLeftOut` set): textReader gives it.
  bool getMessage(const QString& id, QString& type, QString& sender, QString& recipients,
                  QString& text, double& date, bool* textLeftOut = nullptr);
  QString makeMessageHeader(const QString& id, const QString& type, const QString& sender,
                            const QString& recipients, double date, bool shortDate);
  // The two above without the stores, so that any thread may call them: getMessage's parts of
  // a message already read, and makeMessageHeader's header in `locale` with the notes and
  // delivery lines (empty for none) that headerLines takes from the envelope on the loop.
  static void messageParts(XJmessage& message, QString& type, QString& sender, QString& recipients,
                           QString& text, double& date);
  static QString headerText(const QLocale& locale, const QString& recipients, double date,
                            bool shortDate, const QString& notes, const QString& delivery);
  static void headerLines(XJenvelope* envelope, QString& notes, QString& delivery);
  // The header after "Archived on " and the time: the header's part that costs little to make.
  static QString headerAfterTime(const QLocale& locale, const QString& recipients, double date,
                                 bool shortDate, const QString& notes, const QString& delivery);
  // Shows message `id` in `field` (the message view), by slices: long texts go in on later
  // turns of the event loop. Of a text longer than shownLimit the view shows a stretch (see
  // below): its end, or with `around` (a place in the message as Find counts it: viewPosition)
  // the stretch that holds that place.
  void setEditFieldWithMessageText(QTextEdit& field, const QString& id, bool append, bool styled,
                                   qsizetype around = -1);
  // Runs `then` once the message view holds all of its text.
  void whenMessageShown(std::function<void()> then);
  // The message view's text, whole even while it still goes in.
  QString shownMessageText() const;
  // The text Print and Save As take: the open message whole (not only what the view shows), or
  // the selected rows' messages one after another; each stored text is read a piece at a time.
  std::unique_ptr<textSource> selectedItemsReader();

  // ==== a long message =========================================================================
  // Qt lays a long text out for minutes and at many times its size, so of a message longer than
  // shownLimit characters the view shows a stretch: when it is opened its end, after a line that
  // says the start is not shown, as the transcript window shows a long conversation; for a hit
  // of Find the stretch that holds it. The stretch also ends within kShownLines lines. The text
  // is read from the store a piece at a time, kSkippedAtOnce characters a turn of the event
  // loop, and only the stretch is kept. Save As, Print and Find take the whole text.
  static constexpr qsizetype kShownLimit = 512 * 1024;
  static constexpr qsizetype kShownLines = 10'000;
  static constexpr qsizetype kSkippedAtOnce = 256 * 1024;
  // How much comes before a hit in the stretch that shows it.
  static constexpr qsizetype kBeforeHit = 16 * 1024;
  qsizetype shownLimit = kShownLimit;
  // Whether the view shows only a stretch of the open message.
  bool showsStretch() const { return stretch.partial && (stretch.omitted > 0 || stretch.cutShort); }
  // Places in the open message as Find counts them (its header, a break, its text with each
  // CR LF one break) against places in the view: the view's place of the character at `at`, or
  // -1 while it is not shown; of the end of a stretch that ends at `at`; and the place in the
  // message of the view's place `position` (the notes of a stretch stand for where it starts).
  int viewPosition(qsizetype at) const;
  int viewEnd(qsizetype at) const;
  qsizetype messagePosition(int position) const;
  // Whether the view, all in, shows message `id` from `at` for `length` characters.
  bool viewShows(const QString& id, qsizetype at, qsizetype length) const;
  // The last hit Find selected in the view, once it is in: its start and length (-1 before).
  int hitStart = -1;
  int hitLength = -1;

  // ==== copy, print and save ===================================================================
  bool _editCopy_Action();
  void cmdPrint();
  void cmdSaveAs();
  bool FilePrint_Action();
  bool FileSaveAs_Action();
  bool handleSpecialCommandKeys(const QString& key, Qt::KeyboardModifiers modifiers);

  // ==== deletion, trash and status =============================================================
  void cmdDelete();
  void cmdEmptyTrash();
  void setDeleteButtonCaption();
  void enableInBoxButtons();
  void cmdSetMessagesStatus(const QString& status);
  static QString contextualMenuItemToStatusID(const QString& label);
  static QString statusMenuItemToStatusID(int32_t position);
  void delete_but_MouseEnter();
  void delete_but_MouseExit();
  void delCaption_timer_Action();

  // ==== search =================================================================================
  void cmdFind();
  void cmdFindAgain();
  // An empty text continues the last search; direction 0 takes it from the Shift key.
  void doFind(const QString& text, int32_t direction);
  int32_t getFindDirection();
  bool ToolsFind_Action();
  bool ToolsFindAgain_Action();
  bool ToolsFindInNextFolder_Action();
  findState* lastSearch() { return find.get(); }

  // ==== the list and the view's events ==========================================================
  void message_lb_Change();
  // A contextual click on (row, column): fills cmd_cm and opens it. False when left to the list.
  bool message_lb_CellClick(int32_t row, int32_t column, bool contextual);
  void message_lb_CellAction(int32_t row, int32_t column);
  bool message_lb_HeaderPressed(int32_t column);
  bool message_lb_KeyDown(int key, Qt::KeyboardModifiers modifiers);
  bool inBox_KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void cmd_cm_Action(const QString& item);
  bool Event_KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void Event_EnableMenuItems();
  void Event_Activate();
  void Event_Deactivate();

  // ==== controls and fields ====================================================================
  QTextEdit* inBox = nullptr;                   // an undoable field (archiveViews)
  slicedTextInserter* inBoxInserter = nullptr;  // a child of inBox
  // Places in the transcript's text against places in inBox, which shows a long unbroken line
  // cut, with breaks of its own.
  slicedTextInserter::placeMap inBoxPlaces;
  messageList* message_lb = nullptr;
  QToolButton* open_but = nullptr;
  QToolButton* print_but = nullptr;
  QToolButton* delete_but = nullptr;
  QToolButton* find_but = nullptr;
  bevelPopUp* folders_ftab = nullptr;
  QLabel* messageCount_txt = nullptr;
  QTimer delCaption_timer;
  HCMenu cmd_cm;
  QToolButton* saveas_but = nullptr;

  std::shared_ptr<HCMenu> FolderMenu;
  std::shared_ptr<HCMenu> FolderMenuTransfer;
  int32_t FolderBuiltInItemsCount = 0;
  int32_t FolderOffsetToUserItems = 0;
  int32_t FolderTransferOffsetToUserItems = 0;
  int32_t TotalFolderMenuItems = 0;
  bool inDelButton = false;
  bool settingHeadingIndex = false;
  QList<int32_t> URLpos;
  bool copyWithStyle = false;

  // ==== what the application gives ============================================================
  // An item of the menu bar by name; null when none (and in tests).
  std::function<QAction*(const QString& name)> menuItem;
  // Runs the menu bar's enabling now.
  std::function<void()> refreshMenus;

  // ==== what tests replace =====================================================================
  // The keyboard's modifiers now (Alt stands for Option).
  std::function<Qt::KeyboardModifiers()> keyboardModifiers;
  std::function<void()> beep;
  // Shows the folder pop-up's and the contextual menu; null: the program's own.
  menuPresenter* presenter = nullptr;
  // The longest text Print lays out, in characters: more is refused with the offer of Save As.
  qsizetype printLimit = printingUtilities::kPrintLimit;
  // Prints the scrap field: the print dialog, then the pages.
  std::function<void(QTextEdit* field, const QString& pageSetup, const QString& header,
                     const TextAttributes* headerStyle, int32_t alignment)>
      printField;
  // Where Save As writes: the save dialog unless replaced; the empty text writes nothing.
  std::function<QString()> askSaveFile;
  // The folder name dialog: true with `name` set on OK.
  std::function<bool(QString& name)> askFolderName;
  // The Find dialog: true with `text` set on OK.
  std::function<bool(QString& text)> askFind;

  archiveHost& host;
  preferences& prefs;
  ZQfolders& folders;

 protected:
  void makeNewWindowState() override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class findState;
  void buildControls();
  void buildFolderMenus();
  bool trashInUse();
  bool optionHeld() { return (keyboardModifiers() & Qt::AltModifier) != 0; }
  void selectOnly(int32_t row);
  // The index in URLpos of the link holding the character at `position`; -1 for none.
  int32_t linkAt(int32_t position) const;
  // Shows the selected row's transcript in the open view, and marks it Read.
  void showSelectedInView();
  // The inserter's takeStart: of a long message, what comes before its stretch is read and
  // let go, then the stretch is read into the view's run.
  qsizetype takeStretch(slicedTextInserter::run& front, qsizetype from);
  // The open message, as the view shows it.
  struct shownStretch {
    QString id;
    bool partial = false;
    qsizetype headerLength = 0;  // before the break that starts the text
    qsizetype noteLength = 0;    // the view's break and note in that break's place
    qsizetype wantFrom = -1;     // where the stretch starts in the text; -1: it ends the text
    qsizetype rawRead = 0;       // characters read from the store's text
    qsizetype omitted = 0;       // of the text before the stretch, as Find counts them
    qsizetype length = -1;       // of the stretch, once read
    bool cutShort = false;       // the stretch ends before the text does
  } stretch;
  // The stretch read so far.
  QString stretchText;

  // The user folders as the menus hold them, in menu order: the items act by their place.
  QStringList shownUserFolders;
  std::unique_ptr<findState> find;
  // The saves under way, by number.
  std::map<int, std::unique_ptr<textPump>> saves;
  int savesMade = 0;
  QString findText;
  bool closing = false;
};

}  // namespace quillet
