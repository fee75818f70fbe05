#pragma once
// For tests: what a window cuts off of its texts. Every label, push button, check box and radio
// button shown in the window must be at least as large as its text needs in its own font
// (textRoom), lie inside its parent and the window, and keep clear of the other such controls
// beside it. Each fault is one line naming the control, so a failing test says what to look at.
#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QStringList>
#include <QWidget>

#include "core/ui/textRoom.h"

namespace quillet {

inline QString describeControl(const QWidget& control) {
  QString text;
  if (auto* label = qobject_cast<const QLabel*>(&control)) text = label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(&control)) text = button->text();
  const QString name = control.objectName().isEmpty()
                           ? QString::fromLatin1(control.metaObject()->className())
                           : control.objectName();
  return QStringLiteral("%1 \"%2\"").arg(name, text.left(40));
}

inline QString describeRect(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Lays the window out as showing it would, then lists its faults; empty when none is clipped.
inline QStringList clippedTexts(QWidget& window) {
  if (QLayout* layout = window.layout()) layout->activate();
  QStringList faults;
  QList<QWidget*> shown;
  for (QWidget* control : window.findChildren<QWidget*>()) {
    if (!control->isVisibleTo(&window) || control->isWindow() || !textRoom::showsText(*control))
      continue;
    shown << control;
    const QSize need = textRoom::needed(*control, control->size());
    if (need != control->size())
      faults << QStringLiteral("%1 needs %2x%3, has %4x%5")
                    .arg(describeControl(*control))
                    .arg(need.width())
                    .arg(need.height())
                    .arg(control->width())
                    .arg(control->height());
    const QRect inWindow(control->mapTo(&window, QPoint()), control->size());
    if (!window.rect().contains(inWindow) ||
        !control->parentWidget()->rect().contains(control->geometry()))
      faults << QStringLiteral("%1 at %2 sticks out of %3")
                    .arg(describeControl(*control), describeRect(inWindow),
                         describeRect(window.rect()));
  }
  for (qsizetype i = 0; i < shown.size(); ++i)
    for (qsizetype j = i + 1; j < shown.size(); ++j)
      if (shown[i]->parentWidget() == shown[j]->parentWidget() &&
          shown[i]->geometry().intersects(shown[j]->geometry()))
        faults << QStringLiteral("%1 at %2 overlaps %3 at %4")
                      .arg(describeControl(*shown[i]), describeRect(shown[i]->geometry()),
                           describeControl(*shown[j]), describeRect(shown[j]->geometry()));
  return faults;
}

}  // namespace quillet
