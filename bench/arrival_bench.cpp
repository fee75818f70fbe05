// What an arriving message costs the program that receives it: one copy of the program (the
// application object over the program's own platform and windows, offscreen, listening on
// 127.0.0.2 with encryption off), fed over loopback by senders on threads of their own that
// write each message's wire form with plain sockets and time the reply. Shapes of text:
//   line1m     1 MiB of letters without a space or a line break: a line with no place to break
//   line15m    15 MiB of the same (under the 16 MiB value limit)
//   lines8m    8 MiB of 80-character lines
//   links3k    "www.ab.cd " 3,000 times (30 KB)
//   links100k  "www.ab.cd " 100,000 times, then words up to 1 MiB
//   repeat6x8m six messages of lines8m from one sender, each sent as soon as the one before is
//              taken: the view grows to 48 MiB while the later ones go in. While his first
//              texts wait to be shown the program refuses his next ones, as designed; a refused
//              message is offered again as its writer does, at the writer's next tick of the
//              deadlines (XJexpirationQueue::kPeriodMs from the first send), until it is taken
// each with the alert windows on (W = alert: the message opens an alert window) and off
// (W = transcript: it goes into the main window's transcript), and a burst of 2,000 one-line
// messages from 2,000 names, each at an address of its own, sent by eight senders at once with
// the alert windows on.
//
//   arrival_bench [SECONDS [SHAPE]]   (default: 120 seconds a run, every shape)
//   ARRIVAL_TRACE=MS arrival_bench …  also prints on standard error every event that held the
//                                      loop MS or more (and its CPU time), with the sender's
//                                      timeline
//
// Prints one figure a line as "<name>: <value>", with the unit in the name, for each shape S and
// setting W:
//   S_W_reply_ms          the message's last byte handed to the loopback link → the reply's
//                         first byte read by the sender (loopback carries it in microseconds:
//                         this is the receiver's time from reading the message to answering);
//                         of several messages or offers, the longest, a refusal counted as the
//                         answer it is
//   S_W_longest_slice_ms  the event loop's longest hold, from the first message's first byte
//                         until all are shown: the longest gap between two turns of a
//                         zero-interval timer
//   S_W_shown_ms          the first message's first byte → all shown (below)
//   S_W_rss_growth_mb     the process's peak resident size while the messages arrive and are
//                         shown, less its size before
//   S_W_refusals          (shapes of several messages) the offers refused before each was taken
// and burst2000_reply_ms_max, burst2000_longest_slice_ms (until every text is shown) and
// burst2000_windows_open (alert windows open at the end).
// Shown: every message is answered, the window they go to (the alert window of their sender, or
// the transcript) is visible, its document holds all their text, and the document's layout has
// not grown for half a second; the time counted is that of the last change. An alert window may
// keep only a part of a very large text (saying so): one whose text has stopped short for a
// second counts as shown with that part, and the bench says so on standard error. The burst is
// shown once every text is in an alert window or the transcript. Targets, every shape and both
// settings: reply_ms ≤ 50, longest_slice_ms ≤ 50, shown_ms ≤ 2,000 for the shapes of 1 MiB or less,
// rss_growth_mb ≤ 40 × the MiB of text received + 20; the burst: reply_ms_max ≤ 1,000,
// longest_slice_ms ≤ 50, windows_open ≤ 32. Each shape and setting runs in a program of its own
// (this one, "arrival_bench --one SHAPE SETTING SECONDS") in a fresh storage folder, so that one
// does not weigh on the next; a run that is not through in SECONDS is ended and its missing figures
// print as "timeout".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "alerts/incomingAlertWindow.h"
#include "app/app.h"
#include "app/programPlatform.h"
#include "benchSupport.h"
#include "core/PreferencesStuff.h"
#include "core/ZQnetworking.h"
#include "core/ZQprefs.h"
#include "core/allocatorTuning.h"
#include "core/notifyParams.h"
#include "core/userIdentity.h"
#include "editing/editFieldUndoable.h"
#include "mainwindow/WindowMain.h"
#include "mainwindow/transcriptView.h"
#include "messages/XJmessage.h"
#include "messages/textEncodings.h"
#include "messaging/XJexpirationQueue.h"

using namespace quillet;
using clockType = std::chrono::steady_clock;

namespace {

const char* const receiverAddress = "127.0.0.2";
const QString receiverName = QStringLiteral("alpha");
constexpr int burstMessages = 2000;
constexpr int burstSenders = 8;
constexpr int64_t MiB = 1024 * 1024;

double msBetween(clockType::time_point from, clockType::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

const clockType::time_point programBegan = clockType::now();

void figure(const QString& name, const QString& value) {
  std::printf("%s: %s\n", qPrintable(name), qPrintable(value));
  std::fflush(stdout);
}

void figure(const QString& name, double value) { figure(name, QString::number(value, 'f', 1)); }

// --- texts ---------------------------------------------------------------------------------------

// Ordinary words, repeated up to `length` characters, with no line break.
QString words(int64_t length) {
  static const QString sentence =
      QStringLiteral("the office network carries every message between the peers and keeps ");
  QString text;
  text.reserve(length);
  while (text.size() < length) text += sentence;
  text.truncate(length);
  return text;
}

// Letters without a space, up to `length`.
QString oneWord(int64_t length) {
  QString text;
  text.reserve(length);
  while (text.size() < length) text += QStringLiteral("abcdefghijklmnopqrstuvwxyz");
  text.truncate(length);
  return text;
}

QString linesOf80(int64_t length) {
  QString text;
  text.reserve(length);
  const QString line = words(79) + u'\n';
  while (text.size() < length) text += line;
  text.truncate(length);
  return text;
}

QString links(int count, int64_t length) {
  QString text = QStringLiteral("www.ab.cd ").repeated(count);
  if (text.size() < length) text += words(length - text.size());
  return text;
}

QString shapeText(const QString& shape) {
  if (shape == "line1m") return oneWord(MiB);
  if (shape == "line15m") return oneWord(15 * MiB);
  if (shape == "lines8m" || shape == "repeat6x8m") return linesOf80(8 * MiB);
  if (shape == "links3k") return links(3000, 0);
  if (shape == "links100k") return links(100000, MiB);
  return QString();
}

const QStringList& shapes() {
  static const QStringList all = {"line1m",  "line15m",   "lines8m",
                                  "links3k", "links100k", "repeat6x8m"};
  return all;
}

// How many times a shape's text is sent, one message after another.
int shapeMessages(const QString& shape) { return shape == "repeat6x8m" ? 6 : 1; }

// --- the sender side -----------------------------------------------------------------------------

// The wire form of an alert from `sender` to the receiver, as a peer's node writes it.
QByteArray wireMessage(const QString& sender, const QString& id, const QString& text) {
  messageOrigin origin;
  origin.version = QStringLiteral("5.0.0");
  origin.name = sender;
  XJmessage message(QStringLiteral("msg"), origin, receiverName);
  message.set(QStringLiteral("id"), id);
  message.set(QStringLiteral("text"), text);
  message.set(QStringLiteral("encoding"), textEncodings::kUTF8);
  message.set(QStringLiteral("ZQtype"), QStringLiteral("alert"));
  message.set(QStringLiteral("orig"), sender);
  QByteArray wire;
  if (auto chunks = message.buildEncodedMessage(QStringLiteral("linux"), false))
    for (const encodedChunk& chunk : *chunks) wire += chunk.text;
  return wire;
}

struct exchange {
  QByteArray wire;
  QByteArray source;    // the sender's loopback address
  double replyMs = -1;  // of the last offer; -1: no reply in time
  bool accepted = false;
  double longestReplyMs = -1;         // of all offers that were answered, refusals included
  int refusals = 0;                   // offers refused before the last
  std::atomic<bool> finished{false};  // set by the sender when the exchange is over
  clockType::time_point lastByte{};   // when the sender handed over the message's last byte
};

// Connects from `e.source` to the receiver, writes the message and waits at most `waitMs` for
// the reply. Blocking, on the sender's own thread; the caller sets `e.finished`.
void sendOne(exchange& e, int port, int waitMs) {
  e.replyMs = -1;
  e.accepted = false;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in from{}, to{};
  from.sin_family = to.sin_family = AF_INET;
  ::inet_pton(AF_INET, e.source.constData(), &from.sin_addr);
  ::inet_pton(AF_INET, receiverAddress, &to.sin_addr);
  to.sin_port = htons(uint16_t(port));
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return;
  }
  for (qsizetype written = 0; written < e.wire.size();) {
    const ssize_t n = ::write(fd, e.wire.constData() + written, size_t(e.wire.size() - written));
    if (n <= 0) {
      ::close(fd);
      return;
    }
    written += n;
  }
  const auto sent = e.lastByte = clockType::now();
  pollfd p{fd, POLLIN, 0};
  char reply[256];
  if (::poll(&p, 1, waitMs) == 1) {
    const ssize_t n = ::read(fd, reply, sizeof reply);
    if (n > 0) {
      e.replyMs = msBetween(sent, clockType::now());
      e.accepted = reply[0] == '+';
      e.longestReplyMs = std::max(e.longestReplyMs, e.replyMs);
    }
  }
  ::close(fd);
}

// Offers the message as its writer does until it is taken: a refused one goes again at the
// writer's next tick of the deadlines, which beat from `beat` on; not after `deadline`. Sets
// `e.finished` at the end.
void offerUntilTaken(exchange& e, int port, clockType::time_point beat,
                     clockType::time_point deadline) {
  constexpr auto period = std::chrono::milliseconds(XJexpirationQueue::kPeriodMs);
  const auto now = [] { return clockType::now(); };
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now());
    sendOne(e, port, int(std::max<int64_t>(0, left.count())));
    if (e.replyMs < 0 || e.accepted) break;
    ++e.refusals;
    const auto next = beat + period * ((now() - beat) / period + 1);
    if (next >= deadline) break;
    std::this_thread::sleep_until(next);
  }
  e.finished = true;
}

// --- memory --------------------------------------------------------------------------------------

// A field of /proc/self/status in MiB.
double statusMiB(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qstrlen(field)).trimmed().split(' ')[0].toDouble() / 1024;
  return 0;
}

// Starts the peak resident size over from the present size (Linux 4.0 and later).
bool resetPeak() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// --- the receiving program -----------------------------------------------------------------------

// The program's own platform, listening on one loopback address without DNS-SD; its questions
// and warnings (none is expected) go to standard error instead of waiting for a person.
class benchPlatform : public programPlatform {
 public:
  using programPlatform::programPlatform;
  serverAddresses addresses() override {
    return serverAddresses::loopback(QString::fromLatin1(receiverAddress));
  }
  bool askYesNo(const QString& message, const QString&) override {
    std::fprintf(stderr, "question answered no: %s\n", qPrintable(message));
    return false;
  }
  void showCaution(const QString& message, const QString&) override {
    std::fprintf(stderr, "caution: %s\n", qPrintable(message));
  }
  void showInternalError(const QString& kind) override {
    std::fprintf(stderr, "internal error: %s\n", qPrintable(kind));
  }
  std::unique_ptr<mainWindowView> makeMainWindow(mainWindowHost& host) override {
    auto window = std::make_unique<WindowMain>(host);
    main = window.get();
    return window;
  }
  WindowMain* main = nullptr;
};

// A free TCP port on the receiver's address.
int freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress(QString::fromLatin1(receiverAddress)), 0);
  return probe.serverPort();
}

// The storage folder of an earlier run: the name taken, loopback port, no UDP, no encryption,
// and the alert windows on or off (sounds off: the bench weighs the windows).
int seedStorage(bool alertWindows) {
  const QString storage =
      QDir(PreferencesStuff::preferencesGetOSDataFolder()).filePath(QStringLiteral("Quillet 5"));
  const QString data = QDir(storage).filePath(QStringLiteral("Data"));
  QDir().mkpath(data);
  userIdentity identity(data, [](QString& name, const QString&) {
    name = receiverName;
    return true;
  });
  identity.save();
  ZQnetworking networking(data);
  const int port = freePort();
  networking.set(QStringLiteral("listenPort"), int32_t(port));
  networking.set(QStringLiteral("useUDPscan"), false);
  networking.set(QStringLiteral("useEncryption"), false);
  networking.save();
  ZQprefs prefs(storage);
  prefs.set(QStringLiteral("notifyAlert"),
            std::make_shared<notifyParams>(alertWindows, true, false, false, QString(), 0));
  prefs.set(QStringLiteral("notifyMail"),
            std::make_shared<notifyParams>(false, true, false, false, QString(), 0));
  prefs.set(QStringLiteral("sendSoundActive"), false);
  prefs.set(QStringLiteral("hangupSoundActive"), false);
  prefs.save();
  return port;
}

std::vector<incomingAlertWindow*> openAlertWindows() {
  std::vector<incomingAlertWindow*> windows;
  for (WindowAlert* w : incomingAlertWindow::openWindowsFrontToBack())
    if (auto* alert = dynamic_cast<incomingAlertWindow*>(w ? w->widget() : nullptr))
      windows.push_back(alert);
  return windows;
}

// Watches the event loop while messages arrive: the gaps between the turns of a zero-interval
// timer, the peak memory, and when the watched document last changed.
class loopWatch {
 public:
  loopWatch() {
    QObject::connect(&turn, &QTimer::timeout, [this] { tick(); });
    turn.start(0);
    last = clockType::now();
  }
  // The document to follow; its changes and its layout's growth count as activity.
  void follow(QTextDocument* document) {
    if (document == followed) return;
    followed = document;
    QObject::connect(document, &QTextDocument::contentsChanged, &turn, [this] { changed(); });
    QObject::connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                     &turn, [this] { changed(); });
    changed();
  }
  void changed() {
    lastChange = clockType::now();
    pending = true;
  }
  std::function<void()> onTurn;  // runs each turn, outside the measured gaps
  double longest = 0;            // the longest gap so far
  double longestToChange = 0;    // the longest gap up to the turn after the last change
  clockType::time_point lastChange{};

 private:
  void tick() {
    longest = std::max(longest, msBetween(last, clockType::now()));
    if (pending) {
      longestToChange = longest;
      pending = false;
    }
    if (onTurn) onTurn();
    last = clockType::now();
  }
  QTimer turn;
  clockType::time_point last;
  QTextDocument* followed = nullptr;
  bool pending = false;
};

struct receivingProgram {
  explicit receivingProgram(bool alertWindows) : port(seedStorage(alertWindows)), owner(platform) {}
  bool start() {
    if (!owner.Event_Open() || !platform.main) return false;
    platform.main->show();
    // The start-up's own work (the spelling dictionary, the first saves) settles first.
    benchSupport::spinUntil([] { return false; }, 2000);
    return true;
  }
  QTextEdit* transcript() { return qobject_cast<QTextEdit*>(platform.main->inBox); }

  int port;
  benchPlatform platform{QStringList{QStringLiteral("arrival_bench")}, QStringLiteral("5.0.0")};
  app owner;
};

// One shape in one setting: prints its four figures (the reply's as soon as it came).
int runShape(const QString& shape, bool alertWindows, int seconds) {
  const QString prefix = shape + (alertWindows ? "_alert_" : "_transcript_");
  receivingProgram program(alertWindows);
  if (!program.start()) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
  }
  const QString text = shapeText(shape);
  const int messages = shapeMessages(shape);
  // Shared with the sender, which may outlive a run that timed out.
  auto exchanges = std::make_shared<std::vector<exchange>>(messages);
  for (int i = 0; i < messages; ++i) {
    exchange& e = (*exchanges)[i];
    e.wire = wireMessage(QStringLiteral("ann"), QString::number(1000 + i), text);
    e.source = "127.0.0.3";
  }
  const auto allFinished = [exchanges] {
    return std::all_of(exchanges->begin(), exchanges->end(),
                       [](const exchange& e) { return bool(e.finished); });
  };
  QTextEdit* transcript = program.transcript();
  const int transcriptBefore = transcript ? transcript->document()->characterCount() : 0;

  const double rssBefore = statusMiB("VmRSS:");
  const bool peakReset = resetPeak();
  double peak = rssBefore;
  loopWatch watch;
  const auto start = clockType::now();
  // Each message once the one before is taken, as a peer's sender does.
  std::thread sender(
      [exchanges, port = program.port, start, deadline = start + std::chrono::seconds(seconds)] {
        for (exchange& e : *exchanges) {
          offerUntilTaken(e, port, start, deadline);
          if (!e.accepted) break;
        }
        for (exchange& e : *exchanges) e.finished = true;
      });
  bool replyPrinted = false;
  bool shown = false;
  bool partial = false;
  watch.onTurn = [&] {
    if (!peakReset) peak = std::max(peak, statusMiB("VmRSS:"));
    if (!replyPrinted && allFinished()) {
      replyPrinted = true;
      double longestReply = 0;
      int refusals = 0;
      QString failed;
      for (const exchange& e : *exchanges) {
        longestReply = std::max(longestReply, e.longestReplyMs);
        refusals += e.refusals;
        if (failed.isEmpty() && e.replyMs < 0) failed = QStringLiteral("timeout");
        if (failed.isEmpty() && !e.accepted) failed = QStringLiteral("refused");
      }
      // A refusal is an answer: its time counts, whether or not a later offer was taken.
      if (failed == "timeout")
        figure(prefix + "reply_ms", failed);
      else
        figure(prefix + "reply_ms", longestReply);
      if (messages > 1) figure(prefix + "refusals", QString::number(refusals));
      if (!failed.isEmpty())
        std::fprintf(stderr, "%s: %s\n", qPrintable(prefix), qPrintable(failed));
    }
    QTextEdit* view = nullptr;
    int64_t expected = text.size() * messages;
    if (alertWindows) {
      const auto windows = openAlertWindows();
      if (!windows.empty() && windows.front()->isVisible()) view = windows.front()->Message;
    } else if (transcript && transcript->isVisible()) {
      view = transcript;
      expected += transcriptBefore;
    }
    if (!view) return;
    watch.follow(view->document());
    const auto quiet = msBetween(watch.lastChange, clockType::now());
    int64_t held = view->document()->characterCount();
    // A long transcript moves what it showed out of view; it is still the transcript's.
    if (auto* t = qobject_cast<transcriptView*>(view)) held += t->outOfViewSize();
    if (held >= expected && quiet >= 500) shown = true;
    if (alertWindows && replyPrinted && held > 1 && held < expected && quiet >= 1000)
      shown = partial = true;
  };
  benchSupport::spinUntil([&] { return shown && replyPrinted; }, seconds * 1000);
  watch.onTurn = nullptr;
  if (peakReset) peak = statusMiB("VmHWM:");
  // What is missing the bench marks as "timeout"; the sender may still be waiting.
  if (!shown) _exit(1);
  if (partial)
    std::fprintf(stderr, "%s: the alert window shows a part of the text\n", qPrintable(shape));
  figure(prefix + "longest_slice_ms", watch.longestToChange);
  figure(prefix + "shown_ms", msBetween(start, watch.lastChange));
  figure(prefix + "rss_growth_mb", peak - rssBefore);
  sender.join();
  if (qEnvironmentVariableIsSet("ARRIVAL_TRACE")) {
    std::fprintf(stderr, "trace: first byte at %.1f\n", msBetween(programBegan, start));
    for (const exchange& e : *exchanges)
      std::fprintf(stderr, "trace: last byte at %.1f, reply %.1f ms later, %d refused before\n",
                   msBetween(programBegan, e.lastByte), e.replyMs, e.refusals);
  }
  return 0;
}

// 2,000 names, each at a loopback address of its own, eight sending at once.
int runBurst(int seconds) {
  receivingProgram program(true);
  if (!program.start()) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
  }
  std::vector<exchange> exchanges(burstMessages);
  QStringList texts;
  for (int i = 0; i < burstMessages; ++i) {
    const QString sender = QStringLiteral("flood%1").arg(i, 4, 10, QLatin1Char('0'));
    texts << QStringLiteral("burst message %1 from %2").arg(i).arg(sender);
    exchanges[i].wire = wireMessage(sender, QString::number(100000 + i), texts.last());
    exchanges[i].source =
        QStringLiteral("127.0.%1.%2").arg(10 + i / 200).arg(2 + i % 200).toLatin1();
  }
  loopWatch watch;
  std::atomic<int> sendersDone{0};
  std::vector<std::thread> senders;
  for (int s = 0; s < burstSenders; ++s)
    senders.emplace_back([&, s] {
      for (int i = s; i < burstMessages; i += burstSenders) {
        sendOne(exchanges[i], program.port, seconds * 1000);
        exchanges[i].finished = true;
      }
      ++sendersDone;
    });
  // Every text in an alert window or the transcript (the transcript puts it after its writer's
  // name): looked for twice a second, outside the measured gaps.
  bool shown = false;
  int missing = burstMessages;
  QElapsedTimer sinceLook;
  sinceLook.start();
  watch.onTurn = [&] {
    if (sendersDone < burstSenders || sinceLook.elapsed() < 500) return;
    sinceLook.restart();
    QString all;
    if (QTextEdit* t = program.transcript()) all = t->toPlainText();
    for (incomingAlertWindow* w : openAlertWindows()) all += u'\n' + w->Message->toPlainText();
    missing = 0;
    for (const QString& t : std::as_const(texts)) missing += all.contains(t) ? 0 : 1;
    shown = missing == 0;
  };
  benchSupport::spinUntil([&] { return shown; }, seconds * 1000);
  const double longest = watch.longest;
  watch.onTurn = nullptr;
  if (!shown) {
    // The senders may still be waiting: the rest is marked "timeout".
    int answered = 0;
    for (const exchange& e : exchanges) answered += e.finished && e.accepted ? 1 : 0;
    std::fprintf(stderr, "burst: %d of %d senders through, %d answered \"+\", %d texts not found\n",
                 int(sendersDone), burstSenders, answered, missing);
    figure("burst2000_windows_open", QString::number(openAlertWindows().size()));
    _exit(1);
  }
  for (std::thread& t : senders) t.join();
  double replyMax = 0;
  int unanswered = 0;
  for (const exchange& e : exchanges) {
    if (e.replyMs < 0 || !e.accepted) ++unanswered;
    replyMax = std::max(replyMax, e.replyMs);
  }
  if (unanswered)
    figure("burst2000_reply_ms_max", QStringLiteral("%1 unanswered").arg(unanswered));
  else
    figure("burst2000_reply_ms_max", replyMax);
  figure("burst2000_longest_slice_ms", longest);
  figure("burst2000_windows_open", QString::number(openAlertWindows().size()));
  return 0;
}

// --- the bench -----------------------------------------------------------------------------------

// With ARRIVAL_TRACE set (to a number of milliseconds, 10 when not a number), every event that
// held the loop that long goes to standard error: when it ended (ms since the program began),
// how long it took, its receiver and its type, so a long slice can be told apart from the rest.
class tracingApplication : public QApplication {
  // The calling thread's CPU time: what an event cost it, whatever else the machine ran.
  static double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  }

 public:
  tracingApplication(int& argc, char** argv) : QApplication(argc, argv) {
    const QByteArray limit = qgetenv("ARRIVAL_TRACE");
    if (!limit.isEmpty()) traceMs = std::max(1, limit.toInt() > 0 ? limit.toInt() : 10);
    if (traceMs > 0)
      std::fprintf(stderr, "trace: the program began at %.3f s of the monotonic clock\n",
                   std::chrono::duration<double>(programBegan.time_since_epoch()).count());
  }
  bool notify(QObject* receiver, QEvent* event) override {
    if (traceMs <= 0) return QApplication::notify(receiver, event);
    const int type = event->type();
    const auto from = clockType::now();
    const double cpuFrom = threadCpuMs();
    const bool result = QApplication::notify(receiver, event);
    const auto to = clockType::now();
    if (msBetween(from, to) >= traceMs)
      std::fprintf(stderr, "trace %.1f: %.1f ms (%.1f ms of CPU) %s/%s event %d\n",
                   msBetween(programBegan, to), msBetween(from, to), threadCpuMs() - cpuFrom,
                   receiver->metaObject()->className(), qPrintable(receiver->objectName()), type);
    return result;
  }

 private:
  int traceMs = 0;
};

QStringList figureNames(const QString& shape, const QString& setting) {
  if (shape == "burst2000")
    return {"burst2000_reply_ms_max", "burst2000_longest_slice_ms", "burst2000_windows_open"};
  QStringList names;
  for (const char* f : {"reply_ms", "longest_slice_ms", "shown_ms", "rss_growth_mb"})
    names << shape + "_" + setting + "_" + QString::fromLatin1(f);
  if (shapeMessages(shape) > 1) names << shape + "_" + setting + "_refusals";
  return names;
}

// Runs one shape and setting in a program of its own, in a fresh storage folder, ended after
// `seconds` (and a few for the start-up); prints its figures, "timeout" for those it did not
// print.
void runApart(const QString& shape, const QString& setting, int seconds) {
  QTemporaryDir home;
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_DATA_HOME", home.filePath("data"));
  env.insert("XDG_CONFIG_HOME", home.filePath("config"));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  run.start(QCoreApplication::applicationFilePath(),
            {"--one", shape, setting, QString::number(seconds)});
  if (!run.waitForFinished((seconds + 15) * 1000)) {
    run.kill();
    run.waitForFinished();
  }
  QHash<QString, QString> printed;
  for (const QByteArray& line : run.readAllStandardOutput().split('\n')) {
    const qsizetype colon = line.indexOf(": ");
    if (colon > 0)
      printed.insert(QString::fromUtf8(line.left(colon)), QString::fromUtf8(line.mid(colon + 2)));
  }
  for (const QString& name : figureNames(shape, setting))
    figure(name, printed.value(name, QStringLiteral("timeout")));
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc == 5 && QByteArray(argv[1]) == "--one") {
    // As the program does.
    allocatorTuning::keepFreedMemoryForReuse();
    tracingApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillet 5"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QString shape = QString::fromLatin1(argv[2]);
    const int seconds = QByteArray(argv[4]).toInt();
    if (shape == "burst2000") return runBurst(seconds);
    return runShape(shape, QByteArray(argv[3]) == "alert", seconds);
  }
  QCoreApplication application(argc, argv);
  const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 120;
  const QString only = argc > 2 ? QString::fromLatin1(argv[2]) : QString();
  for (const QString& shape : shapes())
    for (const QString setting : {"alert", "transcript"})
      if (only.isEmpty() || only == shape) runApart(shape, setting, seconds);
  if (only.isEmpty() || only == "burst2000") runApart("burst2000", "alert", seconds);
  return 0;
}
