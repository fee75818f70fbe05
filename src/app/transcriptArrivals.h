#pragma once
// Stand-in until the main window exists: the arrival side of the main window over the plain
// transcript window that stands in for it (mainWindowView). Arrivals are appended to its
// transcript with the sender as heading; the recipients "selected" for an answer are kept here,
// so that a message from someone just answered continues the exchange and anyone else's is new;
// a hang-up is noted "Hang Up" and deselects its sender; unpacked attachments are noted with the
// folder they were unpacked into. Event-loop thread only.
#include <QStringList>

#include "app/arrivalMainWindow.h"

namespace quillet {

class mainWindowView;

class transcriptArrivals : public arrivalMainWindow {
 public:
  // `window` (not owned) must outlive this.
  explicit transcriptArrivals(mainWindowView& window) : window(window) {}

  void addMessageToTranscript(std::shared_ptr<XJmessage> message) override;
  void addMessageTextToTranscript(const QString& from, const QString& text, const QString& note,
                                  const list& recipients, double date) override;
  bool isNewMessage(std::shared_ptr<XJmessage> message) override;
  void doHangup(std::shared_ptr<XJmessage> message) override;
  void selectDestsFromString(const QString& names) override;
  void clearAllSelections() override { selected.clear(); }
  void selectDest(const QString& name) override;
  void addAttachments(const QString& id, const QString& bundle,
                      std::shared_ptr<attachmentsCatalog> catalog) override;
  void setAttachmentWellVisible(bool) override {}

  QStringList selected;  // the recipients chosen for the answer

 private:
  void addMessage(XJmessage& message, const QString& note);

  mainWindowView& window;
};

}  // namespace quillet
