#pragma once
// A settings file that opens itself: it loads its file, or, when there is none yet, fills in
// its defaults and writes the file, so that the file exists from then on.
#include "core/fileHash.h"

namespace quillet {

class selfLoadFileHash : public fileHash {
 public:
  // Opens the file at once, with no defaults.
  selfLoadFileHash(const QString& file, const QString& fileType);

 protected:
  // For a subclass with defaults: keeps the file and leaves the opening to the subclass, whose
  // constructor ends with openOrCreate() so that its own setDefault is the one that runs.
  struct openLater {};
  selfLoadFileHash(const QString& file, const QString& fileType, openLater);

  // Loads the file when it exists; otherwise setDefault, then save.
  void openOrCreate();
  // Fills in the pairs a new file starts with; none here.
  virtual void setDefault() {}
};

}  // namespace quillet
