#pragma once
// The archive window as the application object uses it: its message list follows the stores,
// and the settings restyle it. The archive window (WindowArchives) implements it; tests use a
// fake.
#include <QString>
#include <cstdint>
#include <memory>

class QWidget;

namespace quillet {

class TextAttributes;
class XJenvelope;

class archiveWindowView {
 public:
  virtual ~archiveWindowView() = default;

  // True when the window shows that folder, or shows "All" (0) and the folder is not the
  // Trash (3).
  virtual bool isFolderCurrent(int32_t folderID) = 0;
  // The message list: refresh the row of `id`, add a row, remove the row of `id`.
  virtual void updateMessage(const QString& id) = 0;
  virtual void insertRow(const std::shared_ptr<XJenvelope>& envelope) = 0;
  virtual void messageIDwasDeleted(const QString& id) = 0;

  // --- what the settings change --------------------------------------------------------------
  virtual void setMessageTextStyle(const TextAttributes& style) = 0;
  virtual void setMessageListStyle(const TextAttributes& style) = 0;
  virtual void replaceTranscriptStyle(const TextAttributes& oldStyle,
                                      const TextAttributes& newStyle) = 0;
  virtual void setCopyPref(bool on) = 0;
  // The name of the folder shown ("In", "Trash", a user folder).
  virtual QString folderCaption() = 0;
  // Rebuilds the folder and transfer menus for `folder` (their Trash entries follow the setting
  // "trashOptions").
  virtual void setupFoldersMenus(const QString& folder) = 0;
  virtual void doEmptyTrash() = 0;
  virtual void cmdLoadFolder(const QString& folder) = 0;
  // The messenger changed many transcripts of `folderID` at once (the automatic deletion): the
  // list is read again when it shows that folder.
  virtual void folderChanged(int32_t) {}

  // --- the window -----------------------------------------------------------------------------
  // The window itself; null for a fake without one.
  virtual QWidget* widget() { return nullptr; }
  // Shows the window in front with the folder `name` loaded ("In" for a new archived
  // transcript, say).
  virtual void showFolder(const QString&) {}
  // The close at quit: the close-time work runs (emptying the Trash when "trashOptions" is -1,
  // storing the visibility) whether the window is shown or hidden. Once only.
  virtual void closeAtQuit() {}
};

}  // namespace quillet
