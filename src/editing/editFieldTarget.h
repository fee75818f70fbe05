#pragma once
// What the text steps and the field's key handling need of a text control, and nothing more.
// Offsets and lengths count characters (UTF-16 units of the QString) between 0 and the length.
#include <QString>
#include <functional>

namespace quillet {

class editFieldTarget {
 public:
  virtual ~editFieldTarget() = default;
  virtual int selStart() const = 0;
  // Puts the caret at `start`, with nothing selected.
  virtual void setSelStart(int start) = 0;
  virtual int selLength() const = 0;
  // Selects `length` characters from the current caret.
  virtual void setSelLength(int length) = 0;
  virtual QString selText() const = 0;
  // Replaces the selection; the caret ends right after the new text, with nothing selected.
  virtual void setSelText(const QString& text) = 0;
  virtual QString text() const = 0;
  // The length of text(), which a control may know without reading the text.
  virtual int length() const { return int(text().size()); }
  virtual void refresh() = 0;
  // True while text given to setSelText still goes in, on later turns of the event loop; the
  // field takes no other change until it is all in.
  virtual bool busy() const { return false; }
  // Runs `then` once nothing goes in any more: at once when nothing does.
  virtual void whenIdle(std::function<void()> then) { then(); }
};

// The target held in memory: a text and a selection, for headless use.
class textBuffer : public editFieldTarget {
 public:
  explicit textBuffer(QString text = {}) : text_(std::move(text)) {}
  int selStart() const override { return start_; }
  void setSelStart(int start) override {
    start_ = qBound(0, start, int(text_.size()));
    length_ = 0;
  }
  int selLength() const override { return length_; }
  void setSelLength(int length) override {
    length_ = qBound(0, length, int(text_.size()) - start_);
  }
  QString selText() const override { return text_.mid(start_, length_); }
  void setSelText(const QString& text) override {
    text_.replace(start_, length_, text);
    start_ += int(text.size());
    length_ = 0;
  }
  QString text() const override { return text_; }
  void refresh() override {}
  void select(int start, int length) {
    setSelStart(start);
    setSelLength(length);
  }

 private:
  QString text_;
  int start_ = 0;
  int length_ = 0;
};

}  // namespace quillet
