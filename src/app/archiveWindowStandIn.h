#pragma once
// Stand-in until the archive window exists: it shows nothing, lists no folder, and lets every
// change of the stores and the settings pass.
#include "app/archiveWindowView.h"

namespace quillet {

class archiveWindowStandIn : public archiveWindowView {
 public:
  bool isFolderCurrent(int32_t) override { return false; }
  void updateMessage(const QString&) override {}
  void insertRow(const std::shared_ptr<XJenvelope>&) override {}
  void messageIDwasDeleted(const QString&) override {}
  void setMessageTextStyle(const TextAttributes&) override {}
  void setMessageListStyle(const TextAttributes&) override {}
  void replaceTranscriptStyle(const TextAttributes&, const TextAttributes&) override {}
  void setCopyPref(bool) override {}
  QString folderCaption() override { return QStringLiteral("In"); }
  void setupFoldersMenus(const QString&) override {}
  void doEmptyTrash() override {}
  void cmdLoadFolder(const QString&) override {}
};

}  // namespace quillet
