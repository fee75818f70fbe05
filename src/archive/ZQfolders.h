#pragma once
// The archive's folders: the four built in (0 "All", the view of every folder but the Trash; 1
// "In"; 2 "Sending"; 3 "Trash") and the user's own, kept as folder name to folder number in the
// settings file "folders" directly in the data folder, with no defaults.
//
// A new user folder's number comes from a counter of this store, never from a clock: it is never
// 0 to 3, never one a user folder has, and never runs past the int32 range. A name goes into the
// file only when it is a storable folder name (isStorableName), so no name can break the file's
// lines. Names compare without regard to letter case, as every key of the settings stores does.
//
// Callers save after their changes. Main thread only.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "core/preferences.h"

namespace quillet {

class ZQfolders : public preferences {
 public:
  static constexpr int32_t kAll = 0;
  static constexpr int32_t kIn = 1;
  static constexpr int32_t kSending = 2;
  static constexpr int32_t kTrash = 3;

  explicit ZQfolders(const QString& dataFolder);

  // Adds a user folder of `name` with a new number and returns it; 0 when the name is not
  // storable or already a folder (built in or the user's), and nothing changes then.
  virtual int32_t newFolder(const QString& name);
  // 0 "All", 1 "In", 2 "Sending", 3 "Trash", a user folder's number, 0 for any other name.
  virtual int32_t getFolderID(const QString& name);
  // The built-in names for 0 to 3, else the first user folder (in store order) with that
  // number, else the empty text.
  virtual QString getFolderName(int32_t folderID);
  // Sets `name` to `folderID` (a name already stored takes the new number). Refused, returning
  // false, for a name that is not storable or a number of a built-in folder.
  virtual bool newFolder(const QString& name, int32_t folderID);

  // Why `text` cannot be a folder's new name (empty when it can): it is "-", not storable, a
  // built-in folder's name, a command of the folder pop-up, or another folder's name
  // (`original`, the name being changed, may stay).
  QString nameRefusal(const QString& text, const QString& original);
  // The commands of the folder pop-up, which a folder's name may not copy.
  static const QStringList& popUpCommands();

  // Whether `name` is a built-in folder's name ("All", "In", "Sending", "Trash").
  static bool isBuiltInName(const QString& name);
  // Whether `name` can be a key of the file: not empty, and no ";", "|" or control character
  // (line ends included), which would cut or garble the file's lines.
  static bool isStorableName(const QString& name);

 private:
  // The number the next new folder tries first.
  int32_t nextID = kTrash + 1;
};

}  // namespace quillet
