#pragma once
#include <QString>

namespace quillet {

// The log window's text field, as the logger sees it. The logger is headless; the log window
// implements this over its own text widget. `text` and `setText` are all an implementation
// must give; a widget that can cut and append in place overrides the other two so that a
// long log does not cost a full copy per entry.
class logView {
 public:
  virtual ~logView() = default;
  virtual QString text() const = 0;
  virtual void setText(const QString& text) = 0;

  // Removes the first `units` UTF-16 code units (never splitting a character: the logger
  // passes a count that ends on a character boundary).
  virtual void removeLeading(qsizetype units) { setText(text().mid(units)); }
  // Adds `more` at the end.
  virtual void append(const QString& more) { setText(text() + more); }
  // The length of text() in UTF-16 code units; a widget that knows it without making the text
  // overrides it, so that an entry does not copy the whole view only to measure it.
  virtual qsizetype length() const { return text().size(); }
};

}  // namespace quillet
