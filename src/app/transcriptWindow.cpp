/*
 * Shows a running transcript as plain text, with the chosen recipients above it, and echoes each
 * line to standard output. Text reaches the transcript through appendLine, whether from a message,
 * a hang-up or an attachment notice; addMessageTextToTranscript first builds the line from sender,
 * recipients, time and note. The selection methods change `selected` and then call showSelection,
 * because the label doesn't follow the list by itself. isNewMessage checks a sender against that
 * same list.
 */
#include "app/transcriptWindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <cstdio>

#include "core/dateUtilities.h"
#include "core/logger.h"
#include "core/ui/windowDeclares.h"
#include "messages/XJmessage.h"

namespace quillet {

namespace {

QString textOf(XJmessage& message, const char* key) {
  return message.get(QString::fromLatin1(key)).toString();
}

}  // namespace

// Stand-in until the main window exists.
transcriptWindow::transcriptWindow() {
  setWindowTitle(QStringLiteral("Quillet"));
  auto* layout = new QVBoxLayout(this);
  recipients = new QLabel(this);
  // By default a QLabel guesses the format; plain text keeps a name that contains markup from
  // being rendered.
  recipients->setTextFormat(Qt::PlainText);
  scanning = new QLabel(QStringLiteral("Scanning the network…"), this);
  scanning->hide();
  transcript = new QPlainTextEdit(this);
  transcript->setReadOnly(true);
  layout->addWidget(recipients);
  layout->addWidget(transcript);
  layout->addWidget(scanning);
  resize(480, 360);
  showSelection();
  show();
}

void transcriptWindow::Show() { windowDeclares::SelectWindow(this); }

void transcriptWindow::attachmentsAdd(const QStringList& files) {
  for (const QString& file : files) appendLine(QStringLiteral("[attached %1]").arg(file));
}

void transcriptWindow::setScanningVisible(bool visible) { scanning->setVisible(visible); }

// With both settings on, the text "hi" from ann to bob and cy with the note "Hang Up" becomes "ann
// to bob, cy (time): hi [Hang Up]". An empty sender drops recipients and time as well, leaving the
// text and note.
void transcriptWindow::addMessageTextToTranscript(const QString& from, const QString& text,
                                                  const QString& note, const list& to,
                                                  double date) {
  QString line;
  if (!from.isEmpty()) {
    line = from;
    if (showRecipients && to.len() > 0) {
      QStringList names;
      for (int32_t i = 0; i < to.len(); ++i) names << to.get(i).toString();
      line += QStringLiteral(" to ") + names.join(QStringLiteral(", "));
    }
    if (showTimestamps)
      line += QStringLiteral(" (%1)").arg(dateUtilities::dateToString(date, false));
    line += QStringLiteral(": ");
  }
  line += text;
  if (!note.isEmpty()) line += QStringLiteral(" [%1]").arg(note);
  appendLine(line);
}

void transcriptWindow::addMessageToTranscript(std::shared_ptr<XJmessage> message) {
  addMessageTextToTranscript(textOf(*message, "orig"), textOf(*message, "text"), QString(), list(),
                             0);
}

bool transcriptWindow::isNewMessage(std::shared_ptr<XJmessage> message) {
  return !selected.contains(textOf(*message, "orig"), Qt::CaseInsensitive);
}

void transcriptWindow::doHangup(std::shared_ptr<XJmessage> message) {
  const QString from = textOf(*message, "orig");
  addMessageTextToTranscript(from, textOf(*message, "text"), QStringLiteral("Hang Up"), list(), 0);
  selected.removeAll(from);
  showSelection();
}

// Replaces the whole selection; empty parts are skipped, so "ann;;bob;" gives two names.
void transcriptWindow::selectDestsFromString(const QString& names) {
  selected = names.split(u';', Qt::SkipEmptyParts);
  showSelection();
}

void transcriptWindow::clearAllSelections() {
  selected.clear();
  showSelection();
}

void transcriptWindow::selectDest(const QString& name) {
  if (!selected.contains(name, Qt::CaseInsensitive)) selected << name;
  showSelection();
}

void transcriptWindow::addAttachments(const QString&, const QString& bundle,
                                      std::shared_ptr<attachmentsCatalog>) {
  appendLine(QStringLiteral("[received attachments in %1]").arg(bundle));
}

QString transcriptWindow::transcriptText() const { return transcript->toPlainText(); }

void transcriptWindow::appendLine(const QString& line) {
  transcript->appendPlainText(line);
  // The window gets the line as it is, while the echo goes through peerText, so the two can
  // differ.
  const QByteArray echo = (QStringLiteral("transcript: ") + logger::peerText(line)).toUtf8();
  std::fprintf(stdout, "%s\n", echo.constData());
  // Flushed per line, since stdout is buffered in blocks when it goes to a file or pipe and a
  // reader would see lines late.
  std::fflush(stdout);
}

void transcriptWindow::showSelection() {
  recipients->setText(selected.isEmpty() ? QStringLiteral("To: nobody")
                                         : QStringLiteral("To: ") + selected.join(u';'));
}

}  // namespace quillet
