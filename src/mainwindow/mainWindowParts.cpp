#include "mainwindow/mainWindowParts.h"

#include <QTextEdit>

#include "core/dateUtilities.h"
#include "editing/editFieldUndoable.h"
#include "editing/editFieldUndoableCore.h"
#include "mainwindow/WindowMain.h"
#include "mainwindow/XJattachmentWellHandler.h"
#include "mainwindow/mainWindowAttachments.h"
#include "mainwindow/mainWindowAttachmentsHost.h"
#include "mainwindow/mainWindowHost.h"
#include "mainwindow/recipientListPart.h"
#include "messages/XJmessage.h"
#include "transport/XJnode.h"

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

// The well of received attachments over the node's attachments folder.
class receivedAttachmentWell : public mainAttachmentWell {
 public:
  explicit receivedAttachmentWell(WindowMain& window)
      : well(new imageWell(&window)),
        wellPicture(new XJattachmentWellPicture(&window)),
        wellHandler(well, wellPicture,
                    window.host.node() ? window.host.node()->attachmentsFolder : QString()) {}
  QWidget* control() override { return well; }
  QWidget* picture() override { return wellPicture; }
  void addAttachments(const QString& id, const QString& bundle,
                      std::shared_ptr<attachmentsCatalog> catalog) override {
    wellHandler.addAttachments(id, bundle, std::move(catalog));
    wellHandler.setVisible(true);
  }
  bool isVisible() override { return wellHandler.isVisible(); }
  void setVisible(bool visible) override { wellHandler.setVisible(visible); }
  void close() override { wellHandler.close(); }
  XJattachmentWellHandler& handler() override { return wellHandler; }

 private:
  imageWell* well;
  XJattachmentWellPicture* wellPicture;
  XJattachmentWellHandler wellHandler;
};

// What the attachments ask of the window.
class windowAttachmentsHost : public mainWindowAttachmentsHost {
 public:
  explicit windowAttachmentsHost(WindowMain& window) : window(window) {}
  void enableOutBoxButtons() override { window.enableOutBoxButtons(); }
  void resetIdle() override { window.host.doResetIdle(); }
  void insertIntoOutBox(const QString& text) override {
    window.outBox->core().insertText(text, true);
  }
  QRect transcriptRect() override { return window.inBox->geometry(); }
  XJtransferProgress* transferProgress() override { return window.transferProgress.get(); }

 private:
  WindowMain& window;
};

// The attachments together with the host they ask, which lives as long as they do.
class windowAttachments : public mainWindowAttachments {
 public:
  windowAttachments(WindowMain& window, std::unique_ptr<windowAttachmentsHost> host)
      : mainWindowAttachments(&window, window.attachments_bvb, window.attachmentWell().handler(),
                              window.attachments, host.get()),
        ownHost(std::move(host)) {
    watchDrops(window.outBox->viewport());
  }

 private:
  std::unique_ptr<windowAttachmentsHost> ownHost;
};

}  // namespace

std::unique_ptr<mainTranscript> makeTranscript(WindowMain& window) {
  return std::make_unique<plainTranscript>(window);
}

std::unique_ptr<mainRecipientList> makeRecipientList(WindowMain& window) {
  return std::make_unique<recipientListPart>(window);
}

std::unique_ptr<mainAttachmentWell> makeAttachmentWell(WindowMain& window) {
  return std::make_unique<receivedAttachmentWell>(window);
}

std::unique_ptr<mainWindowAttachments> makeAttachments(WindowMain& window) {
  return std::make_unique<windowAttachments>(window,
                                             std::make_unique<windowAttachmentsHost>(window));
}

}  // namespace quillet
