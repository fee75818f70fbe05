#pragma once
// Stand-in until the main window exists: a plain window with the transcript, in which arrivals
// and our own lines are appended as plain text, with the sender and the recipients selected for
// an answer shown above it. The settings that belong to the real window's controls are kept and
// otherwise have no effect here.
//
// Every line appended to the transcript is also written to standard output (peer text escaped
// and cut like a log line), so that the program run without a display can be followed.
// Event-loop thread only.
#include <QStringList>
#include <QWidget>

#include "mainwindow/arrivalMainWindow.h"
#include "mainwindow/mainWindowView.h"

class QLabel;
class QPlainTextEdit;

namespace quillet {

class transcriptWindow : public QWidget, public mainWindowView, public arrivalMainWindow {
 public:
  transcriptWindow();

  // --- mainWindowView ----------------------------------------------------------------------
  void Show() override;
  QWidget* widget() override { return this; }
  void attachmentsAdd(const QStringList& files) override;
  void enableOutBoxButtons() override {}
  void startSpellInitialize() override {}
  void setScanningVisible(bool visible) override;
  void addMessageTextToTranscript(const QString& from, const QString& text, const QString& note,
                                  const list& recipients, double date) override;
  void setMessageTextStyle(const TextAttributes&) override {}
  void setDestListStyle(const TextAttributes&) override {}
  void replaceTranscriptStyle(const TextAttributes&, const TextAttributes&) override {}
  void replaceSpellErrorStyle(const TextAttributes&, const TextAttributes&) override {}
  void setSortByLastName(bool) override {}
  void autoSpell(bool) override {}
  void setSelectAllRecipients(bool) override {}
  void setShowTimestamps(bool on) override { showTimestamps = on; }
  void setShowRecipients(bool on) override { showRecipients = on; }
  void setFunniesVisState(bool) override {}
  void setReturnKeySends(bool) override {}
  void setCopyPref(bool) override {}

  // --- arrivalMainWindow -------------------------------------------------------------------
  void addMessageToTranscript(std::shared_ptr<XJmessage> message) override;
  bool isNewMessage(std::shared_ptr<XJmessage> message) override;
  void doHangup(std::shared_ptr<XJmessage> message) override;
  void selectDestsFromString(const QString& names) override;
  void clearAllSelections() override;
  void selectDest(const QString& name) override;
  void addAttachments(const QString& id, const QString& bundle,
                      std::shared_ptr<attachmentsCatalog> catalog) override;
  void setAttachmentWellVisible(bool) override {}
  void detatchAll(bool) override {}

  // The transcript as plain text.
  QString transcriptText() const;
  // The recipients selected for an answer.
  QStringList selected;

 private:
  void appendLine(const QString& line);
  void showSelection();

  QLabel* recipients = nullptr;
  QLabel* scanning = nullptr;
  QPlainTextEdit* transcript = nullptr;
  bool showTimestamps = false;
  bool showRecipients = false;
};

}  // namespace quillet
