#pragma once
// For the archive window's tests: the stores' fixture with the window over them.
#include "archive/WindowArchives.h"
#include "archive/archiveTestSupport.h"
#include "widgets/messageList.h"

namespace quillet {

class archiveWindowFixture : public archiveFixture {
 public:
  ~archiveWindowFixture() { window.reset(); }

  // Opens the window over what the stores hold; the keyboard and the beep are the test's.
  WindowArchives& open() {
    window = std::make_unique<WindowArchives>(host, prefs, winStates, folders, messenger);
    window->keyboardModifiers = [this] { return modifiers; };
    window->beep = [this] { ++beeps; };
    return *window;
  }

  QStringList rows() {
    QStringList out;
    for (int32_t r = 0; r < window->message_lb->rowCount(); ++r)
      out << window->message_lb->getRowMessageID(r);
    return out;
  }
  QStringList selectedRows() {
    QStringList out;
    for (int32_t r = 0; r < window->message_lb->rowCount(); ++r)
      if (window->message_lb->selected(r)) out << window->message_lb->getRowMessageID(r);
    return out;
  }
  void select(const QStringList& ids) {
    window->message_lb->clearSelection();
    for (const QString& id : ids)
      window->message_lb->setSelected(window->message_lb->getMessageIDrow(id), true);
  }
  QStringList menuTexts(const HCMenu& menu) {
    QStringList out;
    for (const auto& item : menu.Items)
      out << item->Text + (item->Checked ? "*" : "") + (item->Enabled ? "" : "~");
    return out;
  }
  int32_t folderOf(const QString& id) {
    auto envelope = window->message_lb->getIDenvelope(id);
    return envelope ? envelope->folderID : -1;
  }

  std::unique_ptr<WindowArchives> window;
};

}  // namespace quillet
