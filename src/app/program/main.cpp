// Entry point of the program: the Qt application, the application object over the real desktop,
// and the event loop whose first event is the start-up.
//
//   quillet [--autostart] [--rebuild] [FILE...]
//
// --autostart  started by the desktop at login (may hide itself, as the user chose)
// --rebuild    repair the message stores before anything listens
// FILE         files to attach; handed to the running copy when there is one
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <exception>
#include <stdexcept>

#include "app/app.h"
#include "app/appMessageRoad.h"
#include "app/caretBlinkTimeout.h"
#include "app/programPlatform.h"
#include "app/quitSequence.h"
#include "core/allocatorTuning.h"
#include "core/betaStuff.h"
#include "core/stringUtilities.h"
#include "core/ui/SystemAlertsBox.h"
#include "core/ui/betaMessageBox.h"
#include "core/ui/desktopOpener.h"
#include "widgets/screenKeeper.h"

// In a build with the address sanitizer: leaks that belong to the libraries under Qt's fonts and
// bus (kept for the life of the process) are not ours to report.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libQt6Gui\nleak:libdbus\n";
}

namespace {

constexpr const char* programVersion = "5.0.0";

// An exception that escapes an event handler is a bug like any other: reported (through the
// application object once it exists) and the program ended, never thrown on into Qt.
class quilletApplication : public QApplication {
 public:
  using QApplication::QApplication;
  quillet::app* owner = nullptr;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      unhandled(e);
    } catch (...) {
      unhandled(std::runtime_error(quillet::betaStuff::notAStandardException));
    }
    return false;
  }

 private:
  void unhandled(const std::exception& e) {
    if (owner)
      owner->Event_UnhandledException(e);
    else
      quillet::betaStuff::betaException(e, QStringLiteral("app:UnhandledException"));
  }
};

// SIGTERM, SIGINT and SIGHUP end the program as the Quit command does, good-bye included, but
// asking nothing: at a logout or a shutdown nobody may be there to answer. The handler only
// writes to a socket; the event loop reads it.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char one = 1;
  [[maybe_unused]] const auto written = ::write(signalPipe[1], &one, 1);
}

void catchEndSignals(quillet::app& owner, quillet::programPlatform& platform, QObject& context) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* reader = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &context);
  QObject::connect(reader, &QSocketNotifier::activated, &context,
                   quillet::betaStuff::guardedSlot([&owner, &platform] {
                     char one = 0;
                     [[maybe_unused]] const auto got = ::read(signalPipe[0], &one, 1);
                     // False means the quit sequence is through; true that it waits for the last
                     // sends and ends the program itself. Any question open meanwhile goes with the
                     // event loops it runs in.
                     if (!owner.quitter->quitBySignal()) platform.requestQuit();
                   }));
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // Before Qt starts its threads.
  quillet::allocatorTuning::keepFreedMemoryForReuse();
  quilletApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillet 5"));
  QApplication::setApplicationVersion(QString::fromLatin1(programVersion));
  QApplication::setQuitOnLastWindowClosed(false);
  quillet::betaMessageBox::install();
  quillet::caretBlinkTimeout caretBlink;
  quillet::SystemAlerts::useMessageBoxes();
  // Links in message text open in the desktop's own handler, never through a shell.
  quillet::stringUtilities::setURLOpener(quillet::desktopOpener::openURL);
  // Every window the program shows comes up wholly on its screen, restored places included.
  quillet::screenKeeper keepOnScreen;

  quillet::programPlatform platform(QCoreApplication::arguments(),
                                    QString::fromLatin1(programVersion));
  int code = 0;
  {
    quillet::app owner(platform);
    application.owner = &owner;
    platform.onShowRequested = [&owner](const QStringList& files) { owner.showRequested(files); };
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, &application,
                     quillet::betaStuff::guardedSlot([&owner](Qt::ApplicationState state) {
                       if (state == Qt::ApplicationActive)
                         owner.Event_Activate();
                       else
                         owner.Event_Deactivate();
                     }));
    catchEndSignals(owner, platform, application);
    // The start-up is the first event of the loop.
    QTimer::singleShot(0, &application, quillet::betaStuff::guardedSlot([&owner] {
                         if (!owner.Event_Open()) return;
                         // The lab's tests cannot choose from a menu offscreen: in a lab peer
                         // (tools/lab sets QUILLET_LAB_PEER) they name the automatic reply to make
                         // active instead.
                         const QString reply = qEnvironmentVariable("QUILLET_LAB_AUTOREPLY");
                         if (qEnvironmentVariableIsSet("QUILLET_LAB_PEER") && !reply.isEmpty())
                           owner.road->road.setAutoReplyActive(reply);
                       }));
    code = QApplication::exec();
    application.owner = nullptr;
  }
  return code;
}
