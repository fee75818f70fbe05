#pragma once
// A text with the archive's line breaks (CR, or CR LF) made those of a text file of this system
// (LF), a piece at a time, for Save As. Each piece converts alone because a source never ends a
// piece between a CR and the LF after it. Event-loop thread only, as its source.
#include <memory>

#include "core/textSource.h"

namespace quillet {

class lineFeedSource : public textSource {
 public:
  explicit lineFeedSource(std::unique_ptr<textSource> text) : text(std::move(text)) {}
  // Not counted (0): a stored text's characters are known only once all of it is read, and
  // whoever writes this into a file needs no count.
  qsizetype size() const override { return 0; }
  QString next(qsizetype most) override;
  QString failure() const override { return text->failure(); }
  std::unique_ptr<textSource> rest() const override;

 private:
  std::unique_ptr<textSource> text;
};

}  // namespace quillet
