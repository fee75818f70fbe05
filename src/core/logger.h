#pragma once
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

#include "core/logFile.h"
#include "core/logView.h"

namespace quillet {

// The one log of the system. The application makes it early at start-up, then sets its fields:
// `logLevel` from the setting "logLevel", `file` to "log" in the data folder and, once the log
// window exists, `myEditField` to that window's field. Everything runs on the event-loop thread.
//
// An entry becomes one line: the date (short form), TAB, the time (long form), TAB, the
// category and a TAB when there is a category, then the text, unchanged. Lines whose level is
// at most `logLevel` go to the view (each followed by CR; the view keeps its last 31,000
// characters once it passes 32,000) and to the file (each followed by CR LF; the file keeps its
// last 45,000 characters once it has grown past 100,000, twice its cap). A line is added to the
// file without reading or rewriting it; the file is rewritten only when it is cut (logFile). Level
// 8 also goes to the system's debugging log, whatever `logLevel` says.
class logger {
 public:
  int logLevel = 4;                // the highest level written to the view and the file
  logView* myEditField = nullptr;  // not owned; null while there is no log window
  QString file;                    // path of the log file; empty means no file

  // The current date and time; empty means the system's clock. Tests set it to get fixed lines.
  std::function<QDateTime()> currentDateTime;

  // Writes one entry. Never fails towards its caller: an unexpected error inside goes to the
  // exception reporter with the place "logger.log". A file that cannot be read or written is
  // left as it is for this entry. Between entries the logger holds the file open.
  void log(int level, const QString& category, const QString& text);

  // True while `log` runs; the exception reporter does not log through a logger that is busy,
  // so an error that recurs inside `log` cannot loop.
  bool isLogging() const { return depth > 0; }

  // Text that came from a peer, made fit for a log line: control characters (C0, DEL, C1, the
  // Unicode line and paragraph separators, and the directional controls, which would reorder
  // the rest of the line) are escaped as \t, \r, \n or \xHH / \uHHHH, and
  // the result is cut to at most 200 characters, the last of them "…" when something was cut.
  // `log` itself writes its text unchanged; callers that log peer data pass it through here.
  static QString peerText(const QString& text);

  // The limits of the view and the file, in characters (code points).
  static constexpr qsizetype viewLimit = 32000;
  static constexpr qsizetype viewKeep = 31000;
  // The file is cut back to its last fileKeep characters only once it has grown well past its
  // cap of 50,000: each cut rewrites the whole file, so cuts must be rare next to the lines.
  static constexpr qsizetype fileCutPast = 100000;
  static constexpr qsizetype fileKeep = 45000;
  static constexpr qsizetype peerTextLimit = 200;
  static constexpr int debugLogLevel = 8;

 private:
  QString makeLine(const QString& category, const QString& text);
  void writeToView(const QString& line);
  void writeToFile(const QString& line);

  int depth = 0;
  // The date and time of the last line, and the second of the clock they were made for.
  QString stamp_;
  qint64 stampSecond_ = 0;
  std::unique_ptr<logFile> fileWriter_;  // for `file`, made again when `file` changes
};

}  // namespace quillet
