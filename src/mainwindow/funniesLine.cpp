/*
 * Shows a random saying by reading a small piece of the file rather than all of it. An open or a
 * click leads to getFunny, which asks for the path, reads up to 160 bytes around a random point
 * and lets sayingIn cut out a whole line; failing that, firstLine takes the file's opening line.
 * Separately, setFunniesVisState uses the label's own hidden flag as its state and shifts the
 * controls registered through addRoomControl, so a control must be registered before the first
 * change to be moved with the others.
 */
#include "mainwindow/funniesLine.h"

#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <cmath>

#include "core/preferences.h"

namespace quillet {

namespace {

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// The position after the line end at `at` (a CR LF is one line end).
qsizetype afterLineEnd(const QByteArray& bytes, qsizetype at) {
  return bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n' ? at + 2 : at + 1;
}

qsizetype nextLineEnd(const QByteArray& bytes, qsizetype from) {
  for (qsizetype i = from; i < bytes.size(); ++i)
    if (isLineEnd(bytes[i])) return i;
  return -1;
}

}  // namespace

funniesLine::funniesLine(QLabel& label, preferences& prefs, std::function<QString()> funnyFile)
    : random([] { return QRandomGenerator::global()->generateDouble(); }),
      label(label),
      prefs(prefs),
      funnyFile(std::move(funnyFile)) {
  label.setTextFormat(Qt::PlainText);
}

bool funniesLine::funnies_stxt_MouseDown(int, int) {
  getFunny();
  return false;
}

// The bytes before the first line end are dropped, since the window may begin in mid-saying.
// Cutting only at CR or LF never splits a UTF-8 character, as neither byte occurs inside a
// multi-byte sequence.
std::optional<QString> funniesLine::sayingIn(const QByteArray& window) {
  const qsizetype first = nextLineEnd(window, 0);
  if (first < 0) return std::nullopt;
  const qsizetype start = afterLineEnd(window, first);
  const qsizetype end = nextLineEnd(window, start);
  if (end < 0) return std::nullopt;
  return QString::fromUtf8(window.mid(start, end - start));
}

QString funniesLine::firstLine(const QByteArray& bytes) {
  const qsizetype end = nextLineEnd(bytes, 0);
  return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

void funniesLine::getFunny() {
  const QString path = funnyFile ? funnyFile() : QString();
  if (path.isEmpty() || !QFile::exists(path)) {
    prefs.set(QStringLiteral("showFunnies"), false);
    return;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  const double n = static_cast<double>(file.size());
  // With 1000 bytes and random() at 0.5 this is 420, so bytes 420 to 579 are read. Near the file's
  // beginning it is negative (-80 for 0.0); the seek is then skipped and reading starts at byte 0.
  const double start = std::floor(random() * n - lookBack);
  if (start > 0 && !file.seek(static_cast<qint64>(start))) return;
  const QByteArray window = file.read(readLength);
  if (const auto saying = sayingIn(window)) {
    label.setText(*saying);
    return;
  }
  // The read ended inside a long saying or at a last line without its line end.
  if (file.seek(0)) label.setText(firstLine(file.read(readLength)));
}

void funniesLine::addRoomControl(QWidget* control, bool shrinks) {
  room.push_back({control, shrinks});
}

void funniesLine::moveControls(int delta) {
  for (const roomControl& c : room) {
    // Showing passes 18: a shrinking control gets its top 18 lower and its height 18 less. Hiding
    // passes -18 and undoes exactly that.
    const int taller = c.shrinks ? -delta : 0;
    if (move) {
      move(c.control, delta, taller);
    } else {
      c.control->setGeometry(c.control->geometry().adjusted(0, delta, 0, delta + taller));
    }
  }
}

void funniesLine::setFunniesVisState(bool visible) {
  // isHidden tells whether the label itself was hidden, so this works before the window is on
  // screen, where isVisible would be false.
  if (visible == !label.isHidden()) return;
  if (visible) {
    moveControls(lineHeight);
    label.show();
  } else {
    label.hide();
    moveControls(-lineHeight);
  }
}

}  // namespace quillet
