#include "core/betaStuff.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/appContext.h"
#include "core/exceptions.h"
#include "core/logger.h"

namespace quillet::betaStuff {

namespace {

template <class Kind>
bool is(const std::exception& e) {
  return dynamic_cast<const Kind*>(&e) != nullptr;
}

void writeToStderr(const QString& message) {
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  std::fflush(stderr);
}

void endProgram() {
  if (auto* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(
        app, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
  } else {
    std::exit(1);
  }
}

bool reporting = false;
bool caught = false;

}  // namespace

// The first test that holds names the kind, so the order matters for an exception that derives
// from more than one of these.
QString kindOf(const std::exception& e) {
  if (is<TypeMismatchException>(e)) return QStringLiteral("TypeMismatchException");
  if (is<NilObjectException>(e)) return QStringLiteral("NilObjectException");
  if (is<IllegalCastException>(e)) return QStringLiteral("IllegalCastException");
  if (is<RegExException>(e)) return QStringLiteral("RegExException");
  if (is<OutOfBoundsException>(e)) return QStringLiteral("OutOfBoundsException");
  if (is<KeyNotFoundException>(e)) return QStringLiteral("KeyNotFoundException");
  if (is<StackOverflowException>(e)) return QStringLiteral("StackOverflowException");
  return QStringLiteral("unknownExceptionType");
}

betaHooks defaultHooks() { return betaHooks{writeToStderr, endProgram}; }

betaHooks& hooks() {
  static betaHooks current = defaultHooks();
  return current;
}

void betaException(const std::exception& exception, const QString& place) {
  if (is<EndException>(exception) || is<ThreadEndException>(exception)) return;
  // First of all: the report's own steps run the event loop (the box, a wait for the unlock),
  // and what arrives meanwhile must already be turned away.
  caught = true;
  const betaHooks& h = hooks();
  if (reporting) {
    // Something inside the report failed and was reported again: the first report goes on,
    // and the program ends all the same.
    if (h.quit) h.quit();
    return;
  }
  reporting = true;
  struct resetOnExit {
    ~resetOnExit() { reporting = false; }
  } reset;
  // The exception's own text says what went wrong; it may quote what a peer sent, so it is
  // kept to one escaped line.
  const QString message = kindOf(exception) + QStringLiteral(" in ") + place +
                          QStringLiteral(":  ") +
                          logger::peerText(QString::fromUtf8(exception.what()));
  // Each step is tried on its own: the program must still end when one of them fails.
  try {
    logger* log = theApp().theLog;
    if (log && !log->isLogging()) log->log(1, QStringLiteral("betaException"), message);
  } catch (...) {
  }
  try {
    if (!theApp().quitting && h.showMessage) h.showMessage(message);
  } catch (...) {
  }
  if (h.quit) h.quit();
}

bool bugCaught() { return caught; }

void forgetCaughtBug() { caught = false; }

QString placeOf(const sourcePlace& where) {
  // The compiler's name carries the return type and the parameters ("void quillet::X::f(int)",
  // "quillet::X::f()::<lambda()>" inside a lambda): the qualified name before the first
  // parenthesis is what a reader looks for.
  const std::string_view full = where.function_name();
  std::string_view name = full.substr(0, full.find('('));
  int depth = 0;
  for (size_t i = name.size(); i-- > 0;) {
    if (name[i] == '>') ++depth;
    if (name[i] == '<') --depth;
    if (name[i] == ' ' && depth == 0) {
      name = name.substr(i + 1);
      break;
    }
  }
  QString function = QString::fromUtf8(name.data(), qsizetype(name.size()));
  for (const char* noise : {"quillet::", "{anonymous}::", "(anonymous namespace)::"})
    function.remove(QLatin1String(noise));
  const std::string_view path = where.file_name();
  const size_t src = path.rfind("/src/");
  const std::string_view file = src == std::string_view::npos ? path : path.substr(src + 5);
  return QStringLiteral("%1 (%2:%3)")
      .arg(function, QString::fromUtf8(file.data(), qsizetype(file.size())))
      .arg(where.line());
}

}  // namespace quillet::betaStuff
