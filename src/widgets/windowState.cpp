/*
 * Moves a window's place, size and visibility between the record's fields, its text form and a
 * live window reached through stateWindow. Reading text checks only the kind of each value, not
 * its range. Unusable values are therefore dealt with on applying, where setWindowState corrects
 * the record first and then copies it to the window.
 */
#include "widgets/windowState.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "core/SerializableStuff.h"

namespace quillet {

screenLayout screenLayout::current() {
  screenLayout result;
  result.screens = screenUtilities::currentScreens();
  if (const QScreen* primary = QGuiApplication::primaryScreen()) {
    const QRect available = primary->availableGeometry();
    result.availableTop = available.top();
    result.availableLeft = available.left();
    // The first screen of the rules is the primary one; Qt may list it elsewhere.
    const QRect g = primary->geometry();
    for (qsizetype i = 0; i < result.screens.size(); ++i) {
      const auto& s = result.screens[i];
      if (s.left == g.left() && s.top == g.top() && i > 0) {
        result.screens.move(i, 0);
        break;
      }
    }
  }
  return result;
}

QString windowState::serialize() {
  using SerializableStuff::serializeToString;
  return serializeToString(top) + serializeToString(left) + serializeToString(height) +
         serializeToString(width) + serializeToString(visible);
}

void windowState::readLines(QString& text) {
  auto readInt = [&text](int32_t& field) {
    variant v;
    // A line of the wrong kind is still consumed, so the next read stays in step with the next
    // field.
    if (SerializableStuff::unserializeFromString(text, v, true) > 0 && v.isInt()) field = v.toInt();
  };
  readInt(top);
  readInt(left);
  readInt(height);
  readInt(width);
  variant v;
  if (SerializableStuff::unserializeFromString(text, v, true) > 0 && v.isBool())
    visible = v.toBool();
}

bool windowState::unserialize(const QString& text) {
  QString rest = text;
  readLines(rest);
  return true;
}

QString windowState::type() { return QStringLiteral("windowState"); }

void windowState::setWindowState(stateWindow& w, bool ignoreSize, bool ignoreVisible,
                                 const screenLayout& screens) {
  // Raised even under ignoreSize, so the record can change although the window's size is left
  // alone.
  height = std::max(height, w.MinHeight());
  width = std::max(width, w.MinWidth());
  // Only the corner is tested, and both coordinates are replaced together: with available top 22
  // and left 0, a corner at top 100, left 5000 becomes 49 and 5.
  if (!screenUtilities::RectInSomeScreen(screens.screens, top, left)) {
    top = screens.availableTop + 27;
    left = screens.availableLeft + 5;
  }
  w.setTop(top);
  w.setLeft(left);
  if (!ignoreSize) {
    w.setHeight(height);
    w.setWidth(width);
  }
  if (!ignoreVisible && w.Visible() != visible) {
    if (visible)
      w.Show();
    else
      w.Hide();
  }
}

void windowState::setStateFromWindow(stateWindow& w) {
  top = w.Top();
  left = w.Left();
  height = w.Height();
  width = w.Width();
  visible = w.Visible();
}

}  // namespace quillet
