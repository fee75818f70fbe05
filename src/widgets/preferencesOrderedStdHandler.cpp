#include "widgets/preferencesOrderedStdHandler.h"

#include <QTreeWidget>

#include "core/hash.h"
#include "widgets/WindowEditPreferencesOrdered.h"
#include "widgets/WindowPreferencesOrdered.h"

namespace quillet {

void preferencesOrderedStdHandler::setCell(hash& source, QTreeWidget& list, int32_t row,
                                           const QString& name) {
  if (QTreeWidgetItem* item = list.topLevelItem(row)) item->setText(1, source.get(name).toString());
}

void preferencesOrderedStdHandler::newItem(QTreeWidget& list, WindowPreferencesOrdered& window) {
  QString name, text;
  WindowEditPreferencesOrdered dialog(&window);
  if (!dialog.init(name, text, &window, QStringLiteral("New Item"))) return;
  auto* item = new QTreeWidgetItem(QStringList{name, text});  // owned by the list
  item->setFlags(WindowPreferencesOrdered::rowFlags);
  list.addTopLevelItem(item);
}

void preferencesOrderedStdHandler::edit(QTreeWidget& list, WindowPreferencesOrdered& window) {
  const QList<QTreeWidgetItem*> selected = list.selectedItems();
  if (selected.isEmpty()) return;
  QTreeWidgetItem* item = selected.first();
  QString name = item->text(0), text = item->text(1);
  WindowEditPreferencesOrdered dialog(&window);
  if (!dialog.init(name, text, &window, QStringLiteral("Edit Item"))) return;
  item->setText(0, name);
  item->setText(1, text);
}

bool preferencesOrderedStdHandler::cellTextPaint(QPainter&, QTreeWidget&, int32_t, int32_t) {
  return false;
}

void preferencesOrderedStdHandler::init(WindowPreferencesOrdered&) {}

void preferencesOrderedStdHandler::finished() {}

}  // namespace quillet
