#pragma once
// One search of the archive: the text, the two choices read when a pass begins (match case,
// notes only), and where the pass stands. A pass begins at the user's place (folder, selected
// row, selection in the open transcript) and walks the rows of the folder shown, then the other
// folders in the folder menu's order, wrapping around, until a hit is shown or the walk is back
// at its start; in the "All" view it walks that one list and wraps around its ends. Each Find
// Again goes on from the last hit; once the pass has come round without one, the next search
// begins a new pass.
//
// When a pass begins it lists every row it will walk, in order, from one walk of the envelope
// store: the folder shown as its list holds it, the others by date, newest first. The pass is
// over after that many rows, whatever the folders do meanwhile (a folder that loses rows or is
// deleted cannot make it go round again). A row that has left its folder is skipped.
//
// In full text the walk reads and searches the transcripts of the rows ahead of it a batch at a
// time, on workers as well as the loop's thread, from the files and from copies of what their
// headers take from the envelopes; a row found to hold no match is passed by, any other is read
// and searched again on the loop as before, so what a pass finds and where is the same. While
// the workers finish a batch the loop runs as it does between rows.
//
// A transcript too long to read whole (of an archived conversation, say) is searched as it is read
// from its file, a piece at a time, so that the search holds a piece of it and not the whole; it
// is never read on the workers.
//
// The walk lets the event loop run every few milliseconds, without the user's input; one pass
// runs at a time. Main thread only.
#include <QElapsedTimer>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLocale;

namespace quillet {

class WindowArchives;
class textSource;
class XJenvelope;

class findState {
 public:
  findState(const QString& searchString, WindowArchives& window);

  // Walks until a hit is shown (true) or the pass is over (false; the window then shows again
  // the folder and row of the last hit, or of the pass's start).
  bool find(int32_t direction);
  // Steps past the present hit (in full text: after it in the same transcript; in notes: to the
  // next row), then find.
  bool findAgain(int32_t direction);
  // Shows the next folder of the walk (the previous one backward), or in "All" moves to the other
  // end of the list, so that the next find begins there.
  void nextFolder(int32_t direction);

  // The text searched for, as typed.
  const QString searchString;
  bool matchCase = false;
  bool subjOnly = false;
  // Rows looked at in all passes so far; tests bound it.
  int64_t steps = 0;
  // While a walk runs; a second one is refused.
  bool running = false;
  // Rows whose transcripts are read and searched at once, on workers, before the walk reaches
  // them (full text only); 0 reads each row on the loop as the walk comes to it.
  int32_t rowsAhead = 256;

  // The offsets of `needle` in `text` a search finds: forward the first match at or after
  // `from`; backward the last of the non-overlapping matches found from the text's start that
  // ends at or before `from`. -1 for none.
  static int32_t searchText(const QString& text, const QString& needle, int32_t from,
                            int32_t direction, bool matchCase);
  // searchText over a text read a piece at a time, as Find counts it (each CR LF one break):
  // the pieces searched overlap by the needle's length but one, so that a match across two is
  // found, and `between` runs after each piece.
  static qsizetype searchSource(textSource& text, const QString& needle, qsizetype from,
                                int32_t direction, bool matchCase,
                                const std::function<void()>& between = {});
  // The characters searched at once in a text read a piece at a time.
  static constexpr qsizetype kSearchPiece = 64 * 1024;

 private:
  struct row {
    int32_t folderID;
    QString folderName;
    QString id;
  };
  void initialize(int32_t direction);
  bool restartNeeded();
  // Where row `r`'s text (its notes, or its header and transcript) holds the search string from
  // `from` in the pass's direction; -1 for nowhere. A long transcript is read a piece at a time,
  // and `rowLong` then set.
  int32_t searchRow(const row& r, int32_t from);
  // The transcript's text as searched, from its header and its message text.
  static QString transcriptText(const QString& header, QString text);
  // Whether the walk must look at row `index` of the walk: false only when its transcript,
  // searched as a row is when the walk enters it, holds no match.
  bool mayHit(int32_t index);
  void searchAhead(int32_t from);
  // Whether no match of `needle` can take in a character of the time in a header ("Archived on "
  // and the time, then the rest), so that a transcript without one can be told by its header's
  // rest alone: making the time is the dearest part of reading a transcript.
  static bool timeCannotMatter(const QString& needle, const QLocale& locale);
  std::shared_ptr<XJenvelope> envelopeOf(const row& r);
  // Where the search goes on from the selection in the open transcript: its start backward, its
  // end forward, as a place in the transcript's text.
  int32_t selectionEdge(int32_t direction) const;
  void showHit(const row& r, int32_t at);
  void endPass();
  bool rowStillThere(const row& r);
  void letLoopRun();

  WindowArchives& smw;
  QVector<row> walk;  // the rows of the pass in walk order, the start row first
  int32_t currentIndex = 0;
  int32_t currentPosition = 0;
  int32_t positionIndex = -1;  // the walk index `currentPosition` is for
  int32_t passDirection = 1;
  bool inPass = false;
  QString lastFoundFolder;
  QString lastFoundID;
  bool rowLong = false;
  QElapsedTimer slice;
  // What searchAhead found for the rows of the walk from aheadFrom on: 0 no match, else 1.
  int32_t aheadFrom = 0;
  std::vector<char> aheadHits;
  bool timeApart = false;  // timeCannotMatter for this command
};

}  // namespace quillet
