#include "mainwindow/mainWindowParts.h"

#include <QTextEdit>
#include <QTreeWidget>

#include "core/dateUtilities.h"
#include "mainwindow/WindowMain.h"
#include "messages/XJmessage.h"

namespace quillet {

namespace {

// Plain forms of the three components: a read-only text, a one-column list whose rows are made
// as users are selected, and an empty well.
class plainTranscript : public mainTranscript {
 public:
  explicit plainTranscript(WindowMain& window) : view(new QTextEdit(&window)) {
    view->setReadOnly(true);
  }
  QWidget* control() override { return view; }
  void addMessageTextToTranscript(const QString& from, const QString& text, const QString& note,
                                  const list&, double) override {
    QString line = from.isEmpty() ? QString() : from + QStringLiteral(": ");
    line += text;
    if (!note.isEmpty()) line += QStringLiteral(" [%1]").arg(note);
    view->moveCursor(QTextCursor::End);
    view->textCursor().insertText(line + QLatin1Char('\n'));
  }
  void addMessageToTranscript(std::shared_ptr<XJmessage> message) override {
    addMessageTextToTranscript(message->get(QStringLiteral("orig")).toString(),
                               message->get(QStringLiteral("text")).toString(), QString(), list(),
                               0);
  }
  void setLastFrom(const QString&) override {}
  void cmdTranscriptArchive(bool) override {}
  QString plainText() override { return view->toPlainText(); }
  void setShowTimestamps(bool) override {}
  void setShowRecipients(bool) override {}
  void setTextStyle(const TextAttributes&) override {}
  void replaceTranscriptStyle(const TextAttributes&, const TextAttributes&) override {}

 private:
  QTextEdit* view;
};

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
  return std::make_unique<plainTranscript>(window);
}

std::unique_ptr<mainRecipientList> makeRecipientList(WindowMain& window) {
  return std::make_unique<plainRecipientList>(window);
}

std::unique_ptr<mainAttachmentWell> makeAttachmentWell(WindowMain& window) {
  return std::make_unique<plainAttachmentWell>(window);
}

}  // namespace quillet
