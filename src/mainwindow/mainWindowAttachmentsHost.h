#pragma once
// What the attachments of the main window ask of the window that holds them.
#include <QRect>
#include <QString>

namespace quillet {

class XJtransferProgress;

class mainWindowAttachmentsHost {
 public:
  virtual ~mainWindowAttachmentsHost() = default;

  // Re-evaluates Send, Hang up and the quick-reply buttons.
  virtual void enableOutBoxButtons() = 0;
  // Restarts the idle-lock count: the user did something.
  virtual void resetIdle() = 0;
  // Inserts the text at the composition field's selection as an undoable action of its own.
  virtual void insertIntoOutBox(const QString& text) = 0;
  // The transcript's rectangle in the window's coordinates.
  virtual QRect transcriptRect() = 0;
  // The window's transfer progress, which every new attacher reports its packing to; may be
  // null.
  virtual XJtransferProgress* transferProgress() = 0;
};

}  // namespace quillet
