#include "mainwindow/conversationTranscript.h"

#include "core/TextAttributes.h"
#include "core/listUtilities.h"
#include "core/preferences.h"
#include "core/textSource.h"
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

// A text that adds the UTF-8 bytes of each piece read to its writer's share, while the share
// it counts into lives.
class countedSource : public textSource {
 public:
  countedSource(std::unique_ptr<textSource> text,
                std::weak_ptr<conversationTranscript::textShares*> shares, QString writer)
      : text(std::move(text)), shares(std::move(shares)), writer(std::move(writer)) {}
  qsizetype size() const override { return text->size(); }
  QString failure() const override { return text->failure(); }
  // A copy of the rest only reads it: its pieces are counted where they go in.
  std::unique_ptr<textSource> rest() const override { return text->rest(); }
  QString next(qsizetype most) override {
    QString piece = text->next(most);
    if (const auto into = shares.lock(); into && !piece.isEmpty())
      (**into)[writer] += textSource::utf8Length(piece);
    return piece;
  }

 private:
  std::unique_ptr<textSource> text;
  std::weak_ptr<conversationTranscript::textShares*> shares;
  QString writer;
};

}  // namespace

conversationTranscript::conversationTranscript(transcriptView& view, preferences& prefs,
                                               colorLookup senderColor)
    : view(view), prefs(prefs), senderColor(std::move(senderColor)) {}

void conversationTranscript::addMessageTextToTranscript(const QString& from, const QString& text,
                                                        const QString& note, const list* recipients,
                                                        double date) {
  const work adding(*this);
  transcriptDirty = true;
  const QString header = headerOf(from, recipients, date);
  std::optional<color> colour;
  if (!from.isEmpty() && senderColor) colour = senderColor(from);
  view.appendEntry(header, text, note, colour, styleOf(prefs, "styleWebLink"),
                   styleOf(prefs, "styleHeader").theColor);
  count(from, textSource::utf8Length(text));
  enableTranscriptButtons();
}

QString conversationTranscript::headerOf(const QString& from, const list* recipients,
                                         double date) const {
  std::optional<QStringList> names;
  if (recipients) {
    names.emplace();
    for (int32_t i = 0; i < recipients->len(); ++i) names->append(recipients->get(i).toString());
  }
  return transcriptStuff::makeHeader(from, names, transcriptStuff::entryMoment(date),
                                     showRecipients, showTimestamps);
}

void conversationTranscript::count(const QString& from, qint64 bytes) {
  if (!from.isEmpty() && bytes > 0) unarchived[from.toCaseFolded()] += bytes;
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

void conversationTranscript::addConversationToTranscript(XJmessage& m,
                                                         std::unique_ptr<textSource> later) {
  const work adding(*this);
  transcriptDirty = true;
  setLastFrom(m.get(QStringLiteral("orig")).toString());
  lastIcon = m.get(QStringLiteral("Micon")).toString();
  std::optional<list> to;
  if (showRecipients)
    to = listUtilities::splitList(m.get(QStringLiteral("to")).toString(), QStringLiteral(";"));
  const QString header =
      headerOf(lastFrom, to ? &*to : nullptr, m.get(QStringLiteral("date")).toDouble());
  std::optional<color> colour;
  if (!lastFrom.isEmpty() && senderColor) colour = senderColor(lastFrom);
  // The message's own text is in memory already and counts at once; the rest as it is read.
  const QString first = m.get(QStringLiteral("text")).toString();
  count(lastFrom, textSource::utf8Length(first));
  auto text = std::make_unique<joinedSource>();
  text->add(first);
  if (later) {
    if (lastFrom.isEmpty())
      text->add(std::move(later));
    else
      text->add(
          std::make_unique<countedSource>(std::move(later), counting, lastFrom.toCaseFolded()));
  }
  view.appendEntry(header, std::move(text), QString(), colour, styleOf(prefs, "styleWebLink"),
                   styleOf(prefs, "styleHeader").theColor);
  enableTranscriptButtons();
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
  unarchived.clear();
  counting = std::make_shared<textShares*>(&unarchived);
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
