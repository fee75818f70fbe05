#pragma once
// A file named by its path, as a record holds it: a message's attachment bundle. It is a record
// only so that a value can carry it; it has no typed line of its own (the message encoder leaves
// it out and no factory makes one), so a stored record never turns peer text into a path.
#include <QString>
#include <cstdint>

#include "core/Serializable.h"

namespace quillet {

class fileItem : public Serializable {
 public:
  explicit fileItem(QString path = QString()) : path(std::move(path)) {}

  bool exists() const;
  // The length in bytes; 0 for a missing file or a folder.
  int64_t length() const;
  // The last component of the path.
  QString name() const;
  QString absolutePath() const;

  QString serialize() override { return path; }
  bool unserialize(const QString& text) override {
    path = text;
    return true;
  }
  QString type() override { return QStringLiteral("fileItem"); }

  QString path;
};

}  // namespace quillet
