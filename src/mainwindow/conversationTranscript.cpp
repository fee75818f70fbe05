#include "mainwindow/conversationTranscript.h"

#include "core/TextAttributes.h"
#include "core/listUtilities.h"
#include "core/preferences.h"
#include "mainwindow/transcriptStuff.h"
#include "mainwindow/transcriptView.h"
#include "messages/XJmessage.h"

namespace quillet {

namespace {

// A style missing from the settings changes nothing.
TextAttributes styleOf(preferences& prefs, const char* key) {
  if (const auto style = prefs.get(QString::fromLatin1(key)).as<TextAttributes>()) return *style;
  TextAttributes keep;
  keep.setAllFlags(1);
  return keep;
}

}  // namespace

conversationTranscript::conversationTranscript(transcriptView& view, preferences& prefs,
                                               colorLookup senderColor)
    : view(view), prefs(prefs), senderColor(std::move(senderColor)) {}

void conversationTranscript::addMessageTextToTranscript(const QString& from, const QString& text,
                                                        const QString& note, const list* recipients,
                                                        double date) {
  const work adding(*this);
  transcriptDirty = true;
  std::optional<QStringList> names;
  if (recipients) {
    names.emplace();
    for (int32_t i = 0; i < recipients->len(); ++i) names->append(recipients->get(i).toString());
  }
  const QString header = transcriptStuff::makeHeader(
      from, names, transcriptStuff::entryMoment(date), showRecipients, showTimestamps);
  std::optional<color> colour;
  if (!from.isEmpty() && senderColor) colour = senderColor(from);
  view.appendEntry(header, text, note, colour, styleOf(prefs, "styleWebLink"),
                   styleOf(prefs, "styleHeader").theColor);
  enableTranscriptButtons();
}

void conversationTranscript::addMessageToTranscript(XJmessage& m) {
  setLastFrom(m.get(QStringLiteral("orig")).toString());
  lastIcon = m.get(QStringLiteral("Micon")).toString();
  std::optional<list> to;
  if (showRecipients)
    to = listUtilities::splitList(m.get(QStringLiteral("to")).toString(), QStringLiteral(";"));
  addMessageTextToTranscript(lastFrom, m.get(QStringLiteral("text")).toString(), QString(),
                             to ? &*to : nullptr, m.get(QStringLiteral("date")).toDouble());
}

// Placeholders until the transcript takes a conversation a piece at a time and counts shares.
void conversationTranscript::addConversationToTranscript(XJmessage& m,
                                                         std::unique_ptr<textSource> later) {
  QString text = m.get(QStringLiteral("text")).toString();
  if (later)
    for (QString piece = later->next(1 << 20); !piece.isEmpty(); piece = later->next(1 << 20))
      text += piece;
  m.set(QStringLiteral("text"), text);
  addMessageToTranscript(m);
}

qint64 conversationTranscript::unarchivedTextOf(const QString& sender) const {
  return unarchived.value(sender.toCaseFolded());
}

void conversationTranscript::archived(const textShares& taken) {
  for (auto it = taken.begin(); it != taken.end(); ++it) {
    auto at = unarchived.find(it.key());
    if (at == unarchived.end()) continue;
    at.value() -= it.value();
    if (at.value() <= 0) unarchived.erase(at);
  }
}

void conversationTranscript::enableTranscriptButtons() {
  if (setButtonsEnabled) setButtonsEnabled(!lastFrom.isEmpty(), !view.isEmpty());
}

void conversationTranscript::clear() {
  const work clearing(*this);
  view.clearTranscript();
  setLastFrom(QString());
  enableTranscriptButtons();
}

void conversationTranscript::ToolsTimestamps_Action() {
  prefs.set(QStringLiteral("showTimestamps"),
            !prefs.get(QStringLiteral("showTimestamps")).toBool());
}

void conversationTranscript::ToolsRecipients_Action() {
  prefs.set(QStringLiteral("showRecipients"),
            !prefs.get(QStringLiteral("showRecipients")).toBool());
}

}  // namespace quillet
