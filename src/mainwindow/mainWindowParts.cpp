#include "mainwindow/mainWindowParts.h"

#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <optional>

#include "core/ui/textStyling.h"
#include "directory/XJdestinationList.h"
#include "mainwindow/WindowMain.h"
#include "mainwindow/conversationTranscript.h"
#include "mainwindow/funniesLine.h"
#include "mainwindow/mainWindowHost.h"
#include "mainwindow/transcriptCommands.h"
#include "mainwindow/transcriptView.h"
#include "mainwindow/windowArchiveHost.h"
#include "messages/XJmessage.h"
#include "transport/XJnode.h"
#include "widgets/anchorLayout.h"

namespace quillet {

namespace {

// The transcript: the view, the conversation it shows, its four buttons' commands and the
// archive they store into through the window's host.
class transcriptPart : public mainTranscript {
 public:
  explicit transcriptPart(WindowMain& window)
      : host(window.host),
        view(new transcriptView(&window)),
        archive(window.host),
        conversation(*view, window.host.prefs(), senderColorFrom(window.host)),
        commands(conversation, archive, window.host.prefs()) {
    transcriptView::installLinkOpener();
    view->gotFocus = [this] { host.doResetIdle(); };
    QToolButton* const buttons[] = {window.transcriptArchive_but, window.transcriptClear_but,
                                    window.transcriptPrint_but, window.transcriptSaveAs_but};
    const std::function<void()> actions[] = {[this] { commands.transcriptArchive_but_Action(); },
                                             [this] { commands.transcriptClear_but_Action(); },
                                             [this] { commands.transcriptPrint_but_Action(); },
                                             [this] { commands.transcriptSaveAs_but_Action(); }};
    for (int i = 0; i < 4; ++i) {
      QObject::connect(buttons[i], &QToolButton::clicked, view, [this, action = actions[i]] {
        host.doResetIdle();
        action();
      });
    }
    conversation.setButtonsEnabled = [buttons](bool archiveOn, bool others) {
      buttons[0]->setEnabled(archiveOn);
      for (int i = 1; i < 4; ++i) buttons[i]->setEnabled(others);
    };
    conversation.enableTranscriptButtons();
  }
  QWidget* control() override { return view; }
  void addMessageTextToTranscript(const QString& from, const QString& text, const QString& note,
                                  const list& recipients, double date) override {
    // The window's callers give an empty list for "no recipients".
    conversation.addMessageTextToTranscript(from, text, note,
                                            recipients.len() > 0 ? &recipients : nullptr, date);
  }
  void addMessageToTranscript(std::shared_ptr<XJmessage> message) override {
    if (message) conversation.addMessageToTranscript(*message);
  }
  void setLastFrom(const QString& name) override {
    conversation.setLastFrom(name);
    conversation.enableTranscriptButtons();
  }
  void cmdTranscriptArchive(bool atQuit) override { commands.cmdTranscriptArchive(atQuit); }
  void cmdTranscriptPrint() override {
    host.doResetIdle();
    commands.cmdTranscriptPrint();
  }
  void cmdTranscriptSaveAs() override {
    host.doResetIdle();
    commands.cmdTranscriptSaveAs();
  }
  void _ToolsTimestamps_Action() override { conversation._ToolsTimestamps_Action(); }
  void _ToolsRecipients_Action() override { conversation._ToolsRecipients_Action(); }
  QString plainText() override { return view->plainText(); }
  void setShowTimestamps(bool on) override { conversation.showTimestamps = on; }
  void setShowRecipients(bool on) override { conversation.showRecipients = on; }
  void setTextStyle(const TextAttributes& style) override {
    textStyling::setEditFieldStyle(style, *view);
  }
  void replaceTranscriptStyle(const TextAttributes& oldStyle,
                              const TextAttributes& newStyle) override {
    textStyling::setEditFieldStyleReplace(newStyle, *view, oldStyle);
  }

 private:
  // A known peer's display colour, from the node's directory.
  static conversationTranscript::colorLookup senderColorFrom(mainWindowHost& host) {
    return [&host](const QString& name) -> std::optional<color> {
      XJnode* node = host.node();
      if (!node || !node->destinations) return std::nullopt;
      const auto destination = node->destinations->getDestination(name);
      if (!destination) return std::nullopt;
      return destination->displayColor;
    };
  }

  mainWindowHost& host;
  transcriptView* view;  // owned by the window
  windowArchiveHost archive;
  conversationTranscript conversation;
  transcriptCommands commands;
};

// A click on the line of sayings.
class pressWatcher : public QObject {
 public:
  pressWatcher(QWidget* watched, std::function<void(QPoint)> pressed)
      : QObject(watched), pressed(std::move(pressed)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress)
      pressed(static_cast<QMouseEvent*>(event)->position().toPoint());
    return false;
  }

 private:
  std::function<void(QPoint)> pressed;
};

// Plain forms of the other two components: a one-column list whose rows are made as users are
// selected, and an empty well.
class plainRecipientList : public mainRecipientList {
 public:
  explicit plainRecipientList(WindowMain& window) : list(new QTreeWidget(&window)) {
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, &window,
                     [&window] { window.enableOutBoxButtons(); });
  }
  QWidget* control() override { return list; }
  QStringList selectedNames() override {
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->isSelected()) names << list->topLevelItem(i)->text(0);
    return names;
  }
  void clearAllSelections() override { list->clearSelection(); }
  bool deselect(const QString& name) override {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = list->topLevelItem(i);
      if (row->text(0).compare(name, Qt::CaseInsensitive) != 0) continue;
      row->setSelected(false);
      return true;
    }
    return false;
  }
  void selectDest(const QString& name) override {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      if (list->topLevelItem(i)->text(0).compare(name, Qt::CaseInsensitive) == 0)
        return list->topLevelItem(i)->setSelected(true);
    }
    (new QTreeWidgetItem(list, {name}))->setSelected(true);
  }
  void selectDestsFromString(const QString& names) override {
    clearAllSelections();
    for (const QString& name : names.split(u';', Qt::SkipEmptyParts)) selectDest(name);
  }
  void selectAllDests() override { list->selectAll(); }
  void setTextStyle(const TextAttributes&) override {}
  void setSortByLastName(bool) override {}
  void setSelectAllRecipients(bool) override {}

 private:
  QTreeWidget* list;
};

class plainAttachmentWell : public mainAttachmentWell {
 public:
  explicit plainAttachmentWell(WindowMain& window) : well(new QWidget(&window)) {}
  QWidget* control() override { return well; }
  QWidget* picture() override { return nullptr; }
  void addAttachments(const QString&, const QString&,
                      std::shared_ptr<attachmentsCatalog>) override {
    well->show();
  }
  bool isVisible() override { return !well->isHidden(); }
  void setVisible(bool visible) override { well->setVisible(visible); }
  void close() override {}

 private:
  QWidget* well;
};

}  // namespace

std::unique_ptr<mainTranscript> makeTranscript(WindowMain& window) {
  return std::make_unique<transcriptPart>(window);
}

std::unique_ptr<funniesLine> makeFunniesLine(WindowMain& window) {
  auto line = std::make_unique<funniesLine>(*window.funnies_stxt, window.host.prefs(),
                                            [&host = window.host] { return host.getFunnyFile(); });
  // The controls the line pushes down while it shows; the three tall ones keep their bottoms.
  for (const char* name : {"transcriptArchive_but", "transcriptClear_but", "transcriptPrint_but",
                           "transcriptSaveAs_but", "attach_well_mac", "attach_well_pic",
                           "destGuessField", "groups_bvb"}) {
    if (QWidget* control = window.control(QString::fromLatin1(name)))
      line->addRoomControl(control, false);
  }
  for (const char* name : {"inBox", "dests_lb", "v_div"}) {
    if (QWidget* control = window.control(QString::fromLatin1(name)))
      line->addRoomControl(control, true);
  }
  line->move = [&window](QWidget* control, int dTop, int dHeight) {
    anchorLayout& places = window.layoutTable();
    const QRect now = places.placeFor(control, window.size());
    places.setItemGeometry(control, now.adjusted(0, dTop, 0, dTop + dHeight));
  };
  funniesLine* saying = line.get();
  new pressWatcher(window.funnies_stxt,
                   [saying](QPoint at) { saying->funnies_stxt_MouseDown(at.x(), at.y()); });
  line->funnies_stxt_Open();
  return line;
}

std::unique_ptr<mainRecipientList> makeRecipientList(WindowMain& window) {
  return std::make_unique<plainRecipientList>(window);
}

std::unique_ptr<mainAttachmentWell> makeAttachmentWell(WindowMain& window) {
  return std::make_unique<plainAttachmentWell>(window);
}

}  // namespace quillet
