#pragma once
// The dialog that asks for the note of a newly archived transcript ("Archive Transcript"): true
// with the note on OK, false on Cancel. The dialog belongs to the archive window.
#include <QString>

namespace quillet {

class archiveNoteAsker {
 public:
  virtual ~archiveNoteAsker() = default;
  virtual bool init(QString& note) = 0;
};

// STAND-IN until the archive's note dialog exists: asks nothing and archives without a note.
class archiveNoteStandIn : public archiveNoteAsker {
 public:
  bool init(QString& note) override {
    note.clear();
    return true;
  }
};

}  // namespace quillet
