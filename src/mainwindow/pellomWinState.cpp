/*
 * Turns the layout record into ordered text and back, and carries it between its fields and the
 * window. Putting it on the window goes from the outside in: place and size, dividers, quick-reply
 * bar. Taking it from the window is blocked meanwhile by `initializingState`.
 */
#include "mainwindow/pellomWinState.h"

#include "core/SerializableStuff.h"

namespace quillet {

QString pellomWinState::serialize() {
  using SerializableStuff::serializeToString;
  return serializeToString(divH) + serializeToString(divV) + serializeToString(ZBvisible) +
         serializeToString(QStringLiteral("extra1")) + serializeToString(QStringLiteral("extra2")) +
         windowState::serialize();
}

bool pellomWinState::unserialize(const QString& text) {
  QString rest = text;
  variant v;
  if (SerializableStuff::unserializeFromString(rest, v, true) > 0 && v.isInt()) divH = v.toInt();
  if (SerializableStuff::unserializeFromString(rest, v, true) > 0 && v.isInt()) divV = v.toInt();
  if (SerializableStuff::unserializeFromString(rest, v, true) > 0 && v.isBool())
    ZBvisible = v.toBool();
  // The two reserved lines, whatever they hold.
  SerializableStuff::unserializeFromString(rest, v, true);
  SerializableStuff::unserializeFromString(rest, v, true);
  readLines(rest);
  return true;
}

void pellomWinState::setWindowState(stateWindow& w, bool, bool, const screenLayout& screens) {
  // Moving and sizing the window may lead back to setStateFromWindow, which would overwrite `divH`
  // and `divV` before they are used below.
  initializingState = true;
  // The caller's two flags are ignored: the size is always applied, the visibility never.
  windowState::setWindowState(w, false, true, screens);
  if (auto* main = dynamic_cast<pellomWindow*>(&w)) {
    // The places read next must be those of the new size.
    main->layoutNow();
    // Saved dividers are used only when both lie well inside what the size left them.
    const QRect in = main->transcriptPlace(), out = main->compositionPlace(),
                dests = main->recipientsPlace();
    // With the transcript's top at 0 and the composition field's bottom at 400, `divH` passes from
    // 26 to 374. An untouched record, all 0, fails there, and the window keeps its own dividers.
    if (divH < out.top() + out.height() - 25 && in.top() + 25 < divH && in.left() + 25 < divV &&
        divV < dests.left() + dests.width() - 25) {
      // Moves are relative: saved at 300 and now at 260 gives 40.
      main->moveDividers(divH - main->dividerH(), divV - main->dividerV());
      main->layoutNow();
    }
    main->showQuickReplies(ZBvisible);
  }
  initializingState = false;
}

void pellomWinState::setStateFromWindow(stateWindow& w) {
  if (initializingState) return;
  windowState::setStateFromWindow(w);
  auto* main = dynamic_cast<pellomWindow*>(&w);
  if (!main) return;
  ZBvisible = main->quickRepliesShown();
  // A hidden bar is counted in: separator at 500 and rows of 60 record 568.
  if (!ZBvisible) height = main->quickRepliesTop() + main->quickRepliesHeight() + 8;
  divH = main->dividerH();
  divV = main->dividerV();
}

QString pellomWinState::type() { return QStringLiteral("zqWinState"); }

}  // namespace quillet
