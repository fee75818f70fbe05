#include "archive/findState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QScrollBar>
#include <QSet>
#include <QTextCursor>
#include <QTextEdit>
#include <QTime>
#include <algorithm>

#include "archive/WindowArchives.h"
#include "archive/ZQfolders.h"
#include "core/SerializableStuff.h"
#include "core/betaStuff.h"
#include "core/preferences.h"
#include "core/storedHash.h"
#include "core/textSource.h"
#include "messages/XJenvelope.h"
#include "messages/XJenvelopeIterator.h"
#include "messages/XJenvelopeStuff.h"
#include "messages/XJmessage.h"
#include "messages/ZQfHash.h"
#include "widgets/bevelPopUp.h"
#include "widgets/messageList.h"
#include "widgets/messageListStuff.h"

namespace quillet {

namespace {
// How long the walk keeps the event loop waiting at most, between two turns of it.
constexpr int kSliceMs = 20;
}  // namespace

findState::findState(const QString& text, WindowArchives& window)
    : searchString(text), smw(window) {}

int32_t findState::searchText(const QString& text, const QString& needle, int32_t from,
                              int32_t direction, bool matchCase) {
  if (needle.isEmpty()) return -1;
  const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const int32_t length = static_cast<int32_t>(text.size());
  from = std::clamp(from, 0, length);
  if (direction > 0) return static_cast<int32_t>(text.indexOf(needle, from, cs));
  // Backward: the matches found from the start, each scan after the last match, so that they
  // never overlap; the last that ends at or before `from`.
  const QString cut = text.left(from);
  int32_t found = -1;
  qsizetype at = cut.indexOf(needle, 0, cs);
  while (at >= 0) {
    found = static_cast<int32_t>(at);
    at = cut.indexOf(needle, at + needle.size(), cs);
  }
  return found;
}

qsizetype findState::searchSource(textSource& text, const QString& needle, qsizetype from,
                                  int32_t direction, bool matchCase,
                                  const std::function<void()>& between) {
  const qsizetype n = needle.size();
  if (n == 0) return -1;
  const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  from = std::max<qsizetype>(from, 0);
  // `buffer` holds the text from `base` on: the end of the piece before (too short to hold a
  // match by itself), then the piece.
  QString buffer;
  qsizetype base = 0;
  qsizetype found = -1;
  qsizetype after = 0;  // backward: where the next match may begin, so that none overlap
  for (QString piece = text.next(std::max<qsizetype>(kSearchPiece, 2)); !piece.isEmpty();
       piece = text.next(std::max<qsizetype>(kSearchPiece, 2))) {
    if (piece.contains(QChar(10))) piece.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    buffer += piece;
    if (direction > 0) {
      const qsizetype at = buffer.indexOf(needle, std::max<qsizetype>(from - base, 0), cs);
      if (at >= 0) return base + at;
    } else {
      if (base >= from) break;  // every match from here on ends after `from`
      for (qsizetype at = buffer.indexOf(needle, std::max<qsizetype>(after - base, 0), cs); at >= 0;
           at = buffer.indexOf(needle, at + n, cs)) {
        if (base + at + n > from) return found;
        found = base + at;
        after = found + n;
      }
    }
    const qsizetype keep = std::min(n - 1, buffer.size());
    base += buffer.size() - keep;
    buffer = buffer.right(keep);
    if (between) between();
  }
  return direction > 0 ? -1 : found;
}

void findState::initialize(int32_t direction) {
  subjOnly = smw.prefs.get(QStringLiteral("findSubjectsOnly")).toBool();
  matchCase = smw.prefs.get(QStringLiteral("findMatchCase")).toBool();
  passDirection = direction > 0 ? 1 : -1;
  messageList& list = *smw.message_lb;
  const QString caption = smw.folderCaption();
  const int32_t startRow = std::max(0, list.listIndex());
  lastFoundFolder = caption;
  lastFoundID = list.getSelectedMessageID();
  currentPosition = smw.isMessageOpen() ? selectionEdge(passDirection) : 0;

  // The folders in the folder menu's order: In, the Trash while it is kept, the user's.
  QVector<int32_t> order{ZQfolders::kIn};
  if (smw.FolderBuiltInItemsCount == 3) order << ZQfolders::kTrash;
  for (const QString& name : smw.shownUserFolders) order << smw.folders.getFolderID(name);
  const int32_t shown = smw.folders.getFolderID(caption);
  const qsizetype here = order.indexOf(shown);

  QVector<row> rowsHere;
  const int32_t listed = shown == ZQfolders::kAll || here < 0 ? ZQfolders::kAll : shown;
  for (int32_t r = 0; r < list.rowCount(); ++r)
    rowsHere.append({listed, caption, list.getRowMessageID(r)});

  // The other folders, from one walk of the stores.
  QHash<int32_t, QVector<std::pair<double, QString>>> byFolder;
  if (listed != ZQfolders::kAll && list.messenger) {
    const bool server = list.messenger->amServer();
    XJenvelopeIterator envelopes(list.messenger->envelopeStore());
    std::shared_ptr<XJenvelope> envelope;
    while (envelopes.nextEnvelope(envelope)) {
      // A large archive takes longer to list than the loop may wait.
      letLoopRun();
      if (!envelope || envelope->folderID == shown || !order.contains(envelope->folderID)) continue;
      if (!server && envelope->isInternalMessage()) continue;
      byFolder[envelope->folderID].append({messageListStuff::displayDate(*envelope), envelope->id});
    }
  }
  auto folderRows = [&](int32_t position) {
    const int32_t id = order[position];
    auto& entries = byFolder[id];
    // As a newly shown folder lists them: newest first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    const QString name = smw.folders.getFolderName(id);
    QVector<row> rows;
    rows.reserve(entries.size());
    for (const auto& entry : entries) {
      rows.append({id, name, entry.second});
      letLoopRun();
    }
    if (passDirection < 0) std::reverse(rows.begin(), rows.end());
    return rows;
  };

  walk.clear();
  qsizetype total = rowsHere.size();
  for (const auto& entries : std::as_const(byFolder)) total += entries.size();
  walk.reserve(total);
  const int32_t count = static_cast<int32_t>(rowsHere.size());
  if (passDirection > 0) {
    for (int32_t r = startRow; r < count; ++r) walk.append(rowsHere[r]);
  } else {
    for (int32_t r = std::min(startRow, count - 1); r >= 0; --r) walk.append(rowsHere[r]);
  }
  if (listed != ZQfolders::kAll) {
    const int32_t n = static_cast<int32_t>(order.size());
    for (int32_t step = 1; step < n; ++step) {
      const int32_t position = static_cast<int32_t>(((here + passDirection * step) % n + n) % n);
      walk += folderRows(position);
      letLoopRun();
    }
  }
  if (passDirection > 0) {
    for (int32_t r = 0; r < std::min(startRow, count); ++r) walk.append(rowsHere[r]);
  } else {
    for (int32_t r = count - 1; r > startRow; --r) walk.append(rowsHere[r]);
  }
  currentIndex = 0;
  // The start row is searched from the user's place only when it is the row the user is on.
  positionIndex = list.listIndex() >= 0 ? 0 : -1;
  inPass = true;
}

bool findState::restartNeeded() {
  if (!inPass) return true;
  if (smw.folderCaption() != lastFoundFolder) return true;
  if (smw.message_lb->getSelectedMessageID() != lastFoundID) return true;
  if (subjOnly) return false;
  const QTextCursor cursor = smw.inBox->textCursor();
  return smw.hitStart >= 0 && (cursor.selectionStart() != smw.hitStart ||
                               cursor.selectionEnd() - cursor.selectionStart() != smw.hitLength);
}

int32_t findState::searchRow(const row& r, int32_t from) {
  rowLong = false;
  if (subjOnly) {
    auto envelope = smw.message_lb->getIDenvelope(r.id);
    return searchText(envelope ? envelope->subject : QString(), searchString, 0, 1, matchCase);
  }
  QString type, sender, recipients, text;
  double date = 0;
  bool leftOut = false;
  smw.getMessage(r.id, type, sender, recipients, text, date, &leftOut);
  const QString header = smw.makeMessageHeader(r.id, type, sender, recipients, date, false);
  if (!leftOut)
    return searchText(transcriptText(header, text), searchString, from, passDirection, matchCase);
  rowLong = true;
  std::unique_ptr<textSource> reader = smw.message_lb->getIDTextReader(r.id, nullptr);
  joinedSource all;
  all.add(header + QChar(13));
  if (reader) all.add(std::move(reader));
  const qsizetype at =
      searchSource(all, searchString, from, passDirection, matchCase, [this] { letLoopRun(); });
  return at >= 0 && at <= INT32_MAX ? static_cast<int32_t>(at) : -1;
}

QString findState::transcriptText(const QString& header, QString text) {
  // The text as the view holds it, which makes one line break of each CR LF: a hit's place here
  // is then its place in the view, both for marking it and for going on from the selection.
  // Looking for the LF alone first is much faster, and most texts have none.
  if (text.contains(QChar(10))) text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  return header + QChar(13) + text;
}

std::shared_ptr<XJenvelope> findState::envelopeOf(const row& r) {
  auto envelope = smw.message_lb->getIDenvelope(r.id);
  if (!envelope) return nullptr;
  const bool there = r.folderID == ZQfolders::kAll
                         ? XJenvelopeStuff::doesFolderAppearInAll(envelope->folderID)
                         : envelope->folderID == r.folderID;
  return there ? envelope : nullptr;
}

bool findState::rowStillThere(const row& r) { return envelopeOf(r) != nullptr; }

bool findState::mayHit(int32_t index) {
  // Notes are in memory, and the row the user is on is searched from the user's place.
  if (subjOnly || index == positionIndex || rowsAhead <= 0 || !smw.message_lb->messenger)
    return true;
  if (index < aheadFrom || index >= aheadFrom + static_cast<int32_t>(aheadHits.size()))
    searchAhead(index);
  return aheadHits[static_cast<size_t>(index - aheadFrom)] != 0;
}

void findState::searchAhead(int32_t from) {
  const int32_t count = std::min<int32_t>(rowsAhead, static_cast<int32_t>(walk.size()) - from);
  std::vector<char> hits(static_cast<size_t>(std::max(count, 0)), 1);
  // The header's parts that come from the envelope, read here on the loop.
  QStringList ids;
  const QDir folder(smw.message_lb->messenger->messageStore().rootPath());
  std::vector<size_t> places;
  std::vector<std::pair<QString, QString>> lines;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t index = from + k;
    if (index == positionIndex) continue;
    auto envelope = envelopeOf(walk[index]);
    if (!envelope) continue;  // looked at, and passed by, on the loop
    // A file that may hold a long text is searched on the loop, a piece at a time.
    if (QFileInfo(folder.filePath(walk[index].id)).size() > ZQfHash::kShortTextBytes) continue;
    ids.append(walk[index].id);
    places.push_back(static_cast<size_t>(k));
    lines.emplace_back();
    WindowArchives::headerLines(envelope.get(), lines.back().first, lines.back().second);
  }
  const QLocale locale = QLocale::system();
  const QString needle = searchString;
  const int32_t direction = passDirection;
  const bool cased = matchCase;
  const bool apart = timeApart;
  // On workers: what rowText and the search make of the file, as the loop would make it. A file
  // that does not read as a message keeps its row for the loop, which tells what stands for it.
  auto digest = [&](qsizetype i, QString* text) {
    if (!text) return;
    try {
      variant value;
      SerializableStuff::unserializeFromString(*text, value, false);
      const auto message = value.as<XJmessage>();
      if (!message) return;
      QString type, sender, recipients, body;
      double date = 0;
      WindowArchives::messageParts(*message, type, sender, recipients, body, date);
      const auto& [notes, delivery] = lines[size_t(i)];
      const QLocale own = locale;  // one object for each thread
      const QString header =
          apart ? WindowArchives::headerAfterTime(own, recipients, date, false, notes, delivery)
                : WindowArchives::headerText(own, recipients, date, false, notes, delivery);
      const QString all = transcriptText(header, body);
      const int32_t start = direction > 0 ? 0 : static_cast<int32_t>(all.size());
      if (searchText(all, needle, start, direction, cased) < 0) hits[places[size_t(i)]] = 0;
    } catch (...) {
      // Left for the loop, which reports what went wrong.
    }
  };
  // A transcript costs more to decode and search than to read: small steps share it out.
  smw.message_lb->messenger->messageStore().forEachText(ids, digest, 4, [this] { letLoopRun(); });
  aheadFrom = from;
  aheadHits = std::move(hits);
}

bool findState::timeCannotMatter(const QString& needle, const QLocale& locale) {
  const QString before = QStringLiteral("Archived on ");
  if (needle.isEmpty() || before.contains(needle, Qt::CaseInsensitive)) return false;
  // The letters times are made of here: those of every hour, minute and second, with the time
  // zone's name as it is now. Compared as letter case is ignored, which also covers matching it.
  QSet<char16_t> inTimes;
  bool plain = true;  // no surrogate pairs, whose letters fold as pairs
  auto add = [&](const QString& text) {
    for (const QChar c : text) {
      plain = plain && !c.isSurrogate();
      inTimes.insert(c.toCaseFolded().unicode());
    }
  };
  for (int h = 0; h < 24; ++h) add(locale.toString(QTime(h, 0, 0), QLocale::LongFormat));
  for (int m = 0; m < 60; ++m) add(locale.toString(QTime(0, m, 0), QLocale::LongFormat));
  for (int s = 0; s < 60; ++s) add(locale.toString(QTime(0, 0, s), QLocale::LongFormat));
  for (const QChar c : needle) plain = plain && !c.isSurrogate();
  if (!plain) return false;
  const qsizetype length = needle.size();
  auto inTime = [&](qsizetype i) { return inTimes.contains(needle[i].toCaseFolded().unicode()); };
  // A match that takes in some of the time lines up a run [a, b) of the needle with it: before the
  // run the end of "Archived on ", after it the blank that follows the time.
  for (qsizetype a = 0; a < length; ++a) {
    if (a > 0 && !before.endsWith(needle.left(a), Qt::CaseInsensitive)) continue;
    for (qsizetype b = a + 1; b <= length && inTime(b - 1); ++b)
      if (b == length || needle[b].toCaseFolded() == QLatin1Char(' ')) return false;
  }
  return true;
}

void findState::letLoopRun() {
  if (slice.elapsed() < kSliceMs) return;
  // Peers, timers and drawing go on; the user's input waits until the walk is done.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  slice.restart();
}

bool findState::find(int32_t direction) {
  if (searchString.isEmpty() || running) return false;
  direction = direction < 0 ? -1 : 1;
  bool found = false;
  running = true;
  betaStuff::guarded([&] {
    slice.start();
    // What was found ahead is not kept from one command to the next.
    aheadHits.clear();
    if (restartNeeded() || direction != passDirection) initialize(direction);
    timeApart = !subjOnly && rowsAhead > 0 && timeCannotMatter(searchString, QLocale::system());
    while (currentIndex < walk.size()) {
      const row r = walk[currentIndex];
      ++steps;
      if (mayHit(currentIndex) && rowStillThere(r)) {
        const int32_t from = !subjOnly && positionIndex == currentIndex ? currentPosition
                             : passDirection > 0                        ? 0
                                                                        : INT32_MAX;
        const int32_t at = searchRow(r, from);
        if (at >= 0) {
          showHit(r, at);
          found = true;
          return;
        }
      }
      ++currentIndex;
      letLoopRun();
    }
    endPass();
  });
  running = false;
  return found;
}

bool findState::findAgain(int32_t direction) {
  direction = direction < 0 ? -1 : 1;
  if (!running && inPass && !restartNeeded() && direction == passDirection) {
    if (subjOnly) {
      ++currentIndex;
    } else {
      // While the hit still goes into the view, the search goes on from it.
      if (!smw.inBoxInserter->pending()) currentPosition = selectionEdge(direction);
      positionIndex = currentIndex;
    }
  }
  return find(direction);
}

int32_t findState::selectionEdge(int32_t direction) const {
  const QTextCursor cursor = smw.inBox->textCursor();
  const qsizetype at =
      smw.messagePosition(direction < 0 ? cursor.selectionStart() : cursor.selectionEnd());
  return static_cast<int32_t>(std::min<qsizetype>(at, INT32_MAX));
}

void findState::showHit(const row& r, int32_t at) {
  messageList& list = *smw.message_lb;
  if (r.folderID != ZQfolders::kAll && smw.folderCaption() != r.folderName)
    smw.cmdLoadFolder(r.folderName);
  const int32_t rowIndex = list.getMessageIDrow(r.id);
  if (rowIndex >= 0) {
    if (!subjOnly) {
      const int32_t length = static_cast<int32_t>(searchString.size());
      const bool open = smw.isMessageOpen();
      if (list.listIndex() != rowIndex) smw.selectOnly(rowIndex);
      // A long transcript shows the stretch that holds the hit, unless the view shows it already.
      if (!rowLong || !smw.viewShows(r.id, at, length)) {
        if (!open) smw.cmdOpenClose(false);
        if (open || rowLong) {
          smw.setEditFieldWithMessageText(*smw.inBox, r.id, false, true, rowLong ? at : -1);
          smw.cmdSetMessagesStatus(QStringLiteral("6"));
        }
      }
      smw.inBox->setFocus();
      // A long message is still going in: the hit is selected once it is there. The window, not
      // this search, which a new Find may replace in the meantime. The hit's place in the view
      // is known then (past the breaks the view adds to a long unbroken line, and what a stretch
      // leaves out).
      smw.whenMessageShown([&window = smw, at, length] {
        const int start = window.viewPosition(at);
        const int end = window.viewEnd(at + length);
        if (start < 0 || end < 0) return;
        QTextCursor cursor(window.inBox->document());
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        window.inBox->setTextCursor(cursor);
        window.inBox->ensureCursorVisible();
        window.hitStart = start;
        window.hitLength = end - start;
      });
      positionIndex = currentIndex;
      currentPosition = passDirection > 0 ? at + length : at;
    } else {
      if (smw.isMessageOpen()) smw.cmdOpenClose(true);
      smw.selectOnly(rowIndex);
      if (auto* item = list.topLevelItem(rowIndex))
        list.scrollToItem(item, QAbstractItemView::PositionAtCenter);
    }
  }
  lastFoundFolder = smw.folderCaption();
  lastFoundID = r.id;
}

void findState::endPass() {
  if (!lastFoundFolder.isEmpty() && lastFoundFolder != smw.folderCaption())
    smw.cmdLoadFolder(lastFoundFolder);
  messageList& list = *smw.message_lb;
  const int32_t row = list.getMessageIDrow(lastFoundID);
  if (row >= 0 && list.listIndex() != row) smw.selectOnly(row);
  lastFoundFolder.clear();
  inPass = false;
}

void findState::nextFolder(int32_t direction) {
  const QString caption = smw.folderCaption();
  QStringList names{QStringLiteral("In")};
  if (smw.FolderBuiltInItemsCount == 3) names << QStringLiteral("Trash");
  names += smw.shownUserFolders;
  const qsizetype here = names.indexOf(caption);
  messageList& list = *smw.message_lb;
  if (smw.folders.getFolderID(caption) == ZQfolders::kAll || here < 0) {
    // "All" is one list: the other end of it.
    if (smw.isMessageOpen()) smw.cmdOpenClose(false);
    const int32_t to = direction > 0 ? 0 : list.rowCount() - 1;
    if (to >= 0) smw.selectOnly(to);
  } else {
    const qsizetype n = names.size();
    smw.cmdLoadFolder(names[((here + (direction > 0 ? 1 : -1)) % n + n) % n]);
    if (direction < 0 && list.rowCount() > 0) smw.selectOnly(list.rowCount() - 1);
  }
  inPass = false;
}

}  // namespace quillet
