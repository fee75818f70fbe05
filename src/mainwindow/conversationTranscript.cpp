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

// A conversation's later text, counted in its writer's share whole as soon as it is handed on:
// from then on the transcript keeps all of it, read in or not, until an archive takes it. What
// turns out unreadable stops counting once it is found lost. A text that cannot tell its size
// without being read counts as its pieces are read. Nothing is counted once the share it counts
// into is gone (the transcript was cleared).
class countedSource : public textSource {
 public:
  countedSource(std::unique_ptr<textSource> text,
                std::weak_ptr<conversationTranscript::textShares*> shares, QString writer)
      : text(std::move(text)),
        shares(std::move(shares)),
        writer(std::move(writer)),
        whole(this->text->utf8Size()) {
    add(whole);
  }
  qsizetype size() const override { return text->size(); }
  QString failure() const override { return text->failure(); }
  qint64 utf8Size() const override { return text->utf8Size(); }
  // A copy of the rest only reads it: the text counts once, here.
  std::unique_ptr<textSource> rest() const override { return text->rest(); }
  QString next(qsizetype most) override {
    QString piece = text->next(most);
    const qint64 bytes = textSource::utf8Length(piece);
    if (whole < 0) {
      add(bytes);
      return piece;
    }
    read += bytes;
    if (!text->failure().isEmpty()) {
      // What can no longer be read is no longer kept.
      const qint64 left = text->utf8Size();
      const qint64 lost = left < 0 ? 0 : whole - read - left - uncounted;
      if (lost > 0) {
        add(-lost);
        uncounted += lost;
      }
    }
    return piece;
  }

 private:
  void add(qint64 bytes) {
    const auto into = shares.lock();
    if (!into || bytes == 0) return;
    auto share = (*into)->find(writer);
    if (share == (*into)->end()) share = (*into)->insert(writer, 0);
    share.value() += bytes;
    if (share.value() <= 0) (*into)->erase(share);
  }

  std::unique_ptr<textSource> text;
  std::weak_ptr<conversationTranscript::textShares*> shares;
  QString writer;
  qint64 whole;          // the UTF-8 bytes of all of it; -1 when not known beforehand
  qint64 read = 0;       // of those, read
  qint64 uncounted = 0;  // of those, found lost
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
  // The message's own text and the rest count at once: the transcript keeps them from now on.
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
