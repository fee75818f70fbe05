#pragma once
// How an ordered list of named texts plugs into the ordered-items editor window: which store it
// edits, the window's title and saved-place key, the message for a duplicate name, what adding
// and editing an item do, and what follows OK and Cancel. The window owns its handler.
#include <QString>
#include <cstdint>

class QPainter;
class QTreeWidget;

namespace quillet {

class hash;
class preferencesOrdered;
class WindowPreferencesOrdered;

class preferencesOrderedHandler {
 public:
  virtual ~preferencesOrderedHandler() = default;
  // Edits the list's selected row.
  virtual void edit(QTreeWidget& list, WindowPreferencesOrdered& window) = 0;
  // Fills the text column of `row` for the item `name` of `source`.
  virtual void setCell(hash& source, QTreeWidget& list, int32_t row, const QString& name) = 0;
  virtual QString winStateKey() = 0;
  virtual preferencesOrdered& thePrefs() = 0;
  // Adds an item at the end of the list.
  virtual void newItem(QTreeWidget& list, WindowPreferencesOrdered& window) = 0;
  virtual QString title() = 0;
  // True when the handler drew the cell's text itself.
  virtual bool cellTextPaint(QPainter& g, QTreeWidget& list, int32_t row, int32_t column) = 0;
  // After OK has stored the list and the window has closed.
  virtual void finished() = 0;
  // Each time the window fills its list.
  virtual void init(WindowPreferencesOrdered& window) = 0;
  virtual QString duplicateNameText() = 0;
  // After Cancel has closed the window.
  virtual void cancelled() = 0;
};

}  // namespace quillet
