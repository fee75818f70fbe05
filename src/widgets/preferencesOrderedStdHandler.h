#pragma once
// The item operations every ordered list shares: adding and editing go through the ordered item
// dialog ("New Item", "Edit Item"), a row's text is the store's text for its name, and cells
// are painted by the list itself. A concrete handler adds its store, title, keys and messages.
#include "widgets/preferencesOrderedHandler.h"

namespace quillet {

class preferencesOrderedStdHandler : public preferencesOrderedHandler {
 public:
  void setCell(hash& source, QTreeWidget& list, int32_t row, const QString& name) override;
  void newItem(QTreeWidget& list, WindowPreferencesOrdered& window) override;
  void edit(QTreeWidget& list, WindowPreferencesOrdered& window) override;
  bool cellTextPaint(QPainter& g, QTreeWidget& list, int32_t row, int32_t column) override;
  void init(WindowPreferencesOrdered& window) override;
  void finished() override;
};

}  // namespace quillet
