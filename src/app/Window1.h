#pragma once
// The hidden window whose styled field "scrap" lays out text for printing. Made at start-up and
// never shown; closing it is never refused.
#include <QTextEdit>
#include <QWidget>

namespace quillet {

class Window1 : public QWidget {
 public:
  explicit Window1(QWidget* parent = nullptr);

  // The one window, made hidden when there is none.
  static Window1& instance();

  // Answers whether to refuse a close: never.
  bool Event_CancelClose(bool appQuitting) const;

  QTextEdit* scrap;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace quillet
