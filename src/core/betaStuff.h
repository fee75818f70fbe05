#pragma once
#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>
#include <type_traits>

namespace quillet::betaStuff {

// How the reporter reaches the user and ends the program. The core is headless, so these are
// hooks: the UI layer installs a real message box at start-up, and tests install fakes.
struct betaHooks {
  // Shows the report in a modal box with an OK button. Default: the text on stderr.
  std::function<void(const QString& message)> showMessage;
  // Asks the program to end. Default: QCoreApplication::exit(1), queued so that it takes effect
  // when the event loop next runs (also one not yet started); with no application object at
  // all, std::exit(1). An unexpected error is not a success, hence the non-zero code.
  std::function<void()> quit;
};

// The hooks in force. Replace members to change them; `defaultHooks()` gives the originals.
betaHooks& hooks();
betaHooks defaultHooks();

// Reports an unexpected runtime error caught at `place` and ends the program: the kind (named
// after the first of our exception types in core/exceptions.h that it is, else
// "unknownExceptionType"), " in ", `place` and ":  " is logged at level 1 under
// "betaException", shown in the box unless the application is already quitting, and the quit
// is asked. EndException and ThreadEndException pass unreported. The report is not logged
// through a logger that is itself in the middle of an entry, and a report raised while one is
// under way only asks the quit again, so a failing logger or hook cannot loop.
void betaException(const std::exception& exception, const QString& place);

// Runs `body`; any exception it throws goes to `betaException` with `place`, and then a
// default value is returned. The usual shape of a handler that reports its own failures.
template <class Body>
auto guarded(const QString& place, Body&& body) -> std::invoke_result_t<Body&> {
  using result = std::invoke_result_t<Body&>;
  try {
    return body();
  } catch (const std::exception& e) {
    betaException(e, place);
  } catch (...) {
    betaException(std::runtime_error("unknown"), place);
  }
  if constexpr (!std::is_void_v<result>) return result{};
}

}  // namespace quillet::betaStuff
