// How fast the transcript takes a message: appends 10,000 entries, each from one of a few known
// senders (a colour of its own) and with a link in its text, to the main window's transcript, and
// times the first and the last thousand. The baseline of the same run makes the same inserts
// (bold coloured header, text, line breaks) into a bare QTextEdit that finds and styles no links.
//
//   transcript_bench [entries]     (default: 10000)
//
// The first thousand goes to an empty transcript and the last to one already holding the other
// entries, in turns with each other and with the two bare fields, so that a busy machine weighs
// on all four alike. Prints one figure a line, "<name>: <value> <unit>", each the median time of
// one append (the event loop turns and paints between appends, untimed): us_per_append_1k over
// the first thousand, us_per_append_10k over the last thousand, baseline_us_per_append_1k and
// baseline_us_per_append_10k the bare field's first and last thousand. Targets:
// us_per_append_10k at most 1.5 x us_per_append_1k and at most 2 x baseline_us_per_append_10k.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "benchSupport.h"
#include "core/ZQprefs.h"
#include "mainwindow/conversationTranscript.h"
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

using appender = std::function<void(int)>;

double median(std::vector<double>& times) {
  if (times.empty()) return 0;
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

// The median microseconds of one append to each field, over `count` appends taken in turns, so
// that the other programs of a busy machine weigh on every figure alike. Between appends,
// untimed, the event loop turns (as between arrivals) and paints the fields. `first[k]` is the
// index of the first entry appended to field k.
std::vector<double> timeInTurns(const std::vector<appender>& fields, const std::vector<int>& first,
                                int count) {
  std::vector<std::vector<double>> times(fields.size());
  QElapsedTimer timer;
  for (int i = 0; i < count; ++i) {
    for (size_t k = 0; k < fields.size(); ++k) {
      timer.start();
      fields[k](first[k] + i);
      times[k].push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
      QCoreApplication::processEvents();
    }
  }
  std::vector<double> medians;
  for (auto& t : times) medians.push_back(median(t));
  return medians;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  const int entries = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10000;

  QTemporaryDir dir;
  ZQprefs prefs(dir.path());

  const auto senderColor = [](const QString& name) -> std::optional<color> {
    for (int i = 0; i < 4; ++i)
      if (name == QLatin1String(kSenders[i])) return kColors[i];
    return std::nullopt;
  };
  // Two transcripts and two bare fields: one of each empty, one holding all but the last
  // thousand entries.
  transcriptView views[2];
  std::vector<std::unique_ptr<conversationTranscript>> transcripts;
  QTextEdit bare[2];
  std::vector<appender> fields;
  for (int k = 0; k < 2; ++k) {
    views[k].resize(375, 219);
    views[k].show();
    transcripts.push_back(std::make_unique<conversationTranscript>(views[k], prefs, senderColor));
    fields.push_back([t = transcripts.back().get()](int i) {
      t->addMessageTextToTranscript(QString::fromLatin1(kSenders[i % 4]), textOf(i), QString(),
                                    nullptr, 0);
    });
  }
  for (QTextEdit& b : bare) {
    b.setReadOnly(true);
    b.resize(375, 219);
    b.show();
    fields.push_back([&b](int i) {
      QTextCursor cursor(b.document());
      cursor.movePosition(QTextCursor::End);
      QTextCharFormat format;
      const color c = kColors[i % 4];
      format.setForeground(QColor(c.r, c.g, c.b));
      format.setFontWeight(QFont::Bold);
      cursor.insertText(QString::fromLatin1(kSenders[i % 4]) + QStringLiteral(": "), format);
      format.setFontWeight(QFont::Normal);
      cursor.insertText(textOf(i) + QStringLiteral("\n\n"), format);
      b.setTextCursor(cursor);
    });
  }
  const int batch = std::min(1000, entries / 2);
  for (int i = 0; i < entries - batch; ++i) {
    fields[1](i);
    fields[3](i);
    if (i % 100 == 0) QCoreApplication::processEvents();
  }
  const std::vector<double> t =
      timeInTurns(fields, {0, entries - batch, 0, entries - batch}, batch);
  const double first = t[0], last = t[1], bareFirst = t[2], bareLast = t[3];

  benchSupport::figure("us_per_append_1k", first, "us");
  benchSupport::figure("us_per_append_10k", last, "us");
  benchSupport::figure("baseline_us_per_append_1k", bareFirst, "us");
  benchSupport::figure("baseline_us_per_append_10k", bareLast, "us");
  return 0;
}
