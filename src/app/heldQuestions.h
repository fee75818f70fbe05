#pragma once
// The questions and warnings the program puts to the person on its own, not in answer to a
// command: the first automatic deletion's question, a store that cannot be read or written, an
// internal error. While the program is locked they wait, since nothing but the unlock prompt may
// show then; once the right password is given they show one after the other, in the order they
// came, each once the one before it is answered. Main thread only.
#include <QObject>
#include <QString>
#include <deque>
#include <functional>

namespace quillet {

class heldQuestions : public QObject {
 public:
  // `locked` says whether the program is locked now.
  explicit heldQuestions(std::function<bool()> locked);

  // Asks now, or, while locked, holds the question until the unlock. A question held under a
  // non-empty `key` is held once: asking again under that key while it waits adds nothing (the
  // question reads what it asks about when it shows).
  void ask(std::function<void()> question, const QString& key = QString());
  // The right password was given: the held questions show, from the next turn of the event loop,
  // so that the unlock has finished bringing the windows back. A new lock stops them; the rest
  // wait for the next unlock.
  void unlocked();

  // Whether a question asked now would wait.
  bool holding() const { return locked && locked(); }
  int waiting() const { return int(held.size()); }

 private:
  struct question {
    std::function<void()> ask;
    QString key;
  };
  void showNext();

  std::function<bool()> locked;
  std::deque<question> held;
  bool scheduled = false;
  bool showing = false;  // a held question is on screen
};

}  // namespace quillet
