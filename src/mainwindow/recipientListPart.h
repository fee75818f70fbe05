#pragma once
// The main window's recipient list as the window uses it (mainRecipientList): the list, its
// type-ahead strip and its groups pop-up, run by recipientList over the host's directory of
// known users and its groups store, and the window answering what the list asks of it.
// A host without a directory gets an empty one of the part's own, in a temporary folder made
// only then: the list then shows nobody.
// Event-loop thread only.
#include <QTemporaryDir>
#include <memory>

#include "mainwindow/mainWindowParts.h"
#include "mainwindow/recipientListHost.h"
#include "mainwindow/storedRecipientGroups.h"

namespace quillet {

class XJdestinationList;
class destsListBox;
class recipientList;

class recipientListPart : public mainRecipientList, public recipientListHost {
 public:
  // Makes the controls as children of `window`.
  explicit recipientListPart(WindowMain& window);
  ~recipientListPart() override;

  // --- mainRecipientList ------------------------------------------------------------------
  QWidget* control() override;
  typeAhead* guessStrip() override { return strip; }
  bevelPopUp* groupsButton() override { return button; }
  void forgetTyping() override;
  bool selectGroupByKey(int32_t n) override;
  QStringList selectedNames() override;
  bool anySelected() override;
  void clearAllSelections() override;
  bool deselect(const QString& name) override;
  void selectDest(const QString& name) override;
  void selectDestsFromString(const QString& names) override;
  void selectAllDests() override;
  void setTextStyle(const TextAttributes& style) override;
  void setSortByLastName(bool on) override;
  void setSelectAllRecipients(bool) override {}

  // --- recipientListHost ------------------------------------------------------------------
  bool keyboardSendMail(const QString& key, bool command) override;
  void enableOutBoxButtons() override;
  void resetIdleTimer() override;
  bool sendEnabled() override;
  void sendAndFocusComposition() override;
  void showGroupsEditor() override;

  recipientList& recipients() { return *list; }

 private:
  WindowMain& window;
  destsListBox* box;   // owned by the window
  typeAhead* strip;    // owned by the window
  bevelPopUp* button;  // owned by the window
  storedRecipientGroups groups;
  std::unique_ptr<QTemporaryDir> ownFolder;  // only with a directory of the part's own
  std::unique_ptr<XJdestinationList> ownDirectory;
  std::unique_ptr<recipientList> list;
};

}  // namespace quillet
