#pragma once
// A property-list file read whole into a dictionary. Only a list whose top level is a <dict>
// gives pairs; anything else, a missing file or one that is no XML property list, gives none.
#include <QString>
#include <cstdint>

#include "core/Dictionary.h"

namespace quillet {

class plistFile {
 public:
  explicit plistFile(const QString& file);

  void Load();
  // The value under `key`; throws KeyNotFoundException when there is none.
  const variant& value(const QString& key) const { return myD.Value(key); }
  int32_t count() const { return int32_t(myD.Count()); }
  QString key(int32_t index) const { return myD.Key(index); }

 protected:
  QString myFile;
  Dictionary myD;
};

}  // namespace quillet
