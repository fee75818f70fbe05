#include "mainwindow/mainWindowParts.h"

#include <QTextEdit>

#include "core/dateUtilities.h"
#include "mainwindow/WindowMain.h"
#include "mainwindow/recipientListPart.h"
#include "messages/XJmessage.h"

namespace quillet {

namespace {

// Plain forms of the transcript and the well: a read-only text and an empty well.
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
  return std::make_unique<recipientListPart>(window);
}

std::unique_ptr<mainAttachmentWell> makeAttachmentWell(WindowMain& window) {
  return std::make_unique<plainAttachmentWell>(window);
}

}  // namespace quillet
