#pragma once
// What the log window would show while it has not been made: the log file as it stood at
// start-up, then whatever the start-up and the logger put in since, kept under the same limits
// as the window's own field. Most runs never open the log window, so the program makes it only
// when it is first shown and fills it from here; until then the logger writes here.
//
// Each line end is held as one CR, as the window's field holds each one as a single paragraph
// break (whether it came as CR LF, LF or CR): lengths and cuts count as they would in the field,
// and the text put into the field reads back the same. Main thread only.
#include <QString>

#include "core/logView.h"

namespace quillet {

class logBacklog : public logView {
 public:
  // Starts with what the file "log" of `dataFolder` holds; empty when it cannot be read.
  explicit logBacklog(const QString& dataFolder);

  // Puts `more` at the end, as the window's field does at its insertion point.
  void insertText(const QString& more) { append(more); }

  QString text() const override { return held; }
  void setText(const QString& text) override;
  void removeLeading(qsizetype units) override;
  void append(const QString& more) override;
  qsizetype length() const override { return held.size(); }

  // `text` with each line end (CR LF, LF, CR, or a paragraph separator) as one CR.
  static QString lineEndsAsInField(const QString& text);

 private:
  QString held;
};

}  // namespace quillet
