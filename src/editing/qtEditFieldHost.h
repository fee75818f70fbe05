/*
 * Forwards each host call straight to Qt's application-wide beep and clipboard, so it keeps no
 * state and needs a running application.
 */
#pragma once
// The beep and the clipboard of the running application.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "editing/dateTimeThingCore.h"

namespace quillet {

class qtEditFieldHost : public editFieldHost {
 public:
  void beep() override { QApplication::beep(); }
  bool clipboardHasText() const override {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // `mimeData()` can return null, which counts as a clipboard without text.
    return data && data->hasText();
  }
  QString clipboardText() const override { return QGuiApplication::clipboard()->text(); }
  void setClipboardText(const QString& text) override {
    QGuiApplication::clipboard()->setText(text);
  }
};

}  // namespace quillet
