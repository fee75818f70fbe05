// How fast the transcript takes a message: appends 10,000 entries, each from one of a few known
// senders (a colour of its own) and with a link in its text, to the main window's transcript, and
// times the first and the last thousand. The baseline of the same run makes the same inserts
// (bold coloured header, text, line breaks) into a bare QTextEdit that finds and styles no links.
//
//   transcript_bench [entries]     (default: 10000)
//
// Prints one figure a line, "<name>: <value> <unit>": us_per_append_1k over the first thousand,
// us_per_append_10k over the last thousand, baseline_us_per_append_10k the bare field's last
// thousand. Each append is followed by a turn of the event loop, as arrivals are. Targets:
// us_per_append_10k at most 1.5 x us_per_append_1k and at most 2 x baseline_us_per_append_10k.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <cstdlib>
#include <functional>

#include "benchSupport.h"
#include "core/ZQprefs.h"
#include "mainwindow/mainTranscript.h"
#include "mainwindow/transcriptView.h"

using namespace quillet;

namespace {

const color kColors[] = {{200, 30, 30}, {30, 120, 30}, {30, 30, 200}, {120, 0, 160}};
const char* const kSenders[] = {"ann", "bob", "cy", "dee"};

QString textOf(int i) {
  return QStringLiteral(
             "Message %1: the notes are on www.example%2.com as promised, see you at "
             "the meeting")
      .arg(i)
      .arg(i % 97);
}

// Microseconds per append over [from, to), each append followed by a turn of the loop.
double timeAppends(int from, int to, const std::function<void(int)>& append) {
  QElapsedTimer timer;
  timer.start();
  for (int i = from; i < to; ++i) {
    append(i);
    QCoreApplication::processEvents();
  }
  return static_cast<double>(timer.nsecsElapsed()) / 1000.0 / (to - from);
}

// The entries of a run: the first thousand timed, the middle not, the last thousand timed.
std::pair<double, double> run(int entries, const std::function<void(int)>& append) {
  const int batch = std::min(1000, entries / 2);
  const double first = timeAppends(0, batch, append);
  timeAppends(batch, entries - batch, append);
  const double last = timeAppends(entries - batch, entries, append);
  return {first, last};
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  const int entries = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10000;

  QTemporaryDir dir;
  ZQprefs prefs(dir.path());

  transcriptView view;
  view.resize(375, 219);
  view.show();
  mainTranscript transcript(view, prefs, [](const QString& name) -> std::optional<color> {
    for (int i = 0; i < 4; ++i)
      if (name == QLatin1String(kSenders[i])) return kColors[i];
    return std::nullopt;
  });
  const auto [first, last] = run(entries, [&](int i) {
    transcript.addMessageTextToTranscript(QString::fromLatin1(kSenders[i % 4]), textOf(i),
                                          QString(), nullptr, 0);
  });

  QTextEdit bare;
  bare.setReadOnly(true);
  bare.resize(375, 219);
  bare.show();
  const auto [bareFirst, bareLast] = run(entries, [&](int i) {
    QTextCursor cursor(bare.document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    const color c = kColors[i % 4];
    format.setForeground(QColor(c.r, c.g, c.b));
    format.setFontWeight(QFont::Bold);
    cursor.insertText(QString::fromLatin1(kSenders[i % 4]) + QStringLiteral(": "), format);
    format.setFontWeight(QFont::Normal);
    cursor.insertText(textOf(i) + QStringLiteral("\n\n"), format);
    bare.setTextCursor(cursor);
  });
  (void)bareFirst;

  benchSupport::figure("us_per_append_1k", first, "us");
  benchSupport::figure("us_per_append_10k", last, "us");
  benchSupport::figure("baseline_us_per_append_10k", bareLast, "us");
  return 0;
}
