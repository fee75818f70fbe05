#pragma once
// The log window as the application object reaches it.
#include <memory>

#include "admin/WindowLog.h"
#include "app/logWindowView.h"

namespace quillet {

class logWindowAdapter : public logWindowView {
 public:
  explicit logWindowAdapter(std::unique_ptr<WindowLog> window) : window(std::move(window)) {}

  logView& logField() override { return *window->log_txt; }
  void insertText(const QString& text) override { window->log_txt->insertText(text); }
  void levelChanged() override { window->setup(); }
  QWidget* widget() override { return window.get(); }

 private:
  std::unique_ptr<WindowLog> window;
};

}  // namespace quillet
