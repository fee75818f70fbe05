#pragma once
#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace quillet::betaStuff {

#if defined(__cpp_lib_source_location)
using sourcePlace = std::source_location;
#else
// Where a call was made, for a compiler whose C++ library offers no std::source_location (the
// clang that builds the fuzz targets against Debian 12's library): the same three facts from
// the compilers' builtins. The function is then named without its class.
struct sourcePlace {
  static constexpr sourcePlace current(const char* function = __builtin_FUNCTION(),
                                       const char* file = __builtin_FILE(),
                                       unsigned line = __builtin_LINE()) noexcept {
    sourcePlace here;
    here.function_ = function;
    here.file_ = file;
    here.line_ = line;
    return here;
  }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr unsigned line() const noexcept { return line_; }

  const char* function_ = "";
  const char* file_ = "";
  unsigned line_ = 0;
};
#endif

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
// by `kindOf`), " in ", `place`, ":  " and the exception's own text is logged at level 1 under
// "betaException", shown in the box unless the application is already quitting, and the quit is
// asked; bugCaught() is true from the start of the report on. EndException and ThreadEndException
// pass unreported. The report is not logged through a logger that is itself in the middle of an
// entry, and a report raised while one is under way only asks the quit again, so a failing logger
// or hook cannot loop. This is the one way a real bug is handled, wherever it is caught: no caller
// goes on as if nothing had happened.
void betaException(const std::exception& exception, const QString& place);

// Whether a bug has been reported in this process. From that moment the program is on its way
// to its end, which skips the quit's steps: an arrival taken now could be lost although its sender
// was told it arrived, so none is taken any more ("- internal error" answers it, and its sender
// keeps it for a later try). It stays so until the program ends.
bool bugCaught();
// For tests only: the next test starts as a program that has caught no bug.
void forgetCaughtBug();

// The name of the exception's kind: the first of our exception types in core/exceptions.h that
// it is (a subclass counts), else "unknownExceptionType".
QString kindOf(const std::exception& exception);

// Names a place in the code for a report: the function, then the file under src and the line,
// as in "XJnode::readyRead (transport/XJnode.cpp:120)".
QString placeOf(const sourcePlace& where);

// What a guarded body that returns a value gives instead when it fails. It is written where the
// guard is, because only the caller knows what failure means there (false, nothing found, a
// refusal for the peer that waits on the answer): a guard never makes a value up, so a failure
// is never taken for a success. Made by `failWith`.
template <class Value>
struct failure {
  Value value;
};

template <class Value>
failure<std::decay_t<Value>> failWith(Value&& value) {
  return {std::forward<Value>(value)};
}

// The text an exception that is no std::exception is reported with.
inline constexpr const char* notAStandardException = "an exception of an unknown type";

// Runs `body`; an exception goes to betaException with `place()`, and then `failed()` gives
// the result.
template <class Body, class Place, class Failed>
auto runReporting(Body& body, const Place& place, const Failed& failed)
    -> std::invoke_result_t<Body&> {
  try {
    return body();
  } catch (const std::exception& e) {
    betaException(e, place());
  } catch (...) {
    betaException(std::runtime_error(notAStandardException), place());
  }
  return failed();
}

template <class Body>
constexpr bool returnsNothing = std::is_void_v<std::invoke_result_t<Body&>>;

// Runs `body`; any exception it throws goes to `betaException` with the place of the call. Put
// it where control enters from outside (a socket, timer or signal handler, a menu or button
// action, a start-up or quit step, a callback posted back from a worker), so that no exception
// reaches Qt's event loop; code called from there needs none. A body that returns a value needs
// the value to give when it fails, `failWith(...)`, before the body.
template <class Body>
void guarded(Body&& body, sourcePlace where = sourcePlace::current()) {
  static_assert(returnsNothing<Body>, "a guarded body that returns a value needs its failure: "
                                      "guarded(betaStuff::failWith(value), body)");
  runReporting(
      body, [&] { return placeOf(where); }, [] {});
}

// The same, with a detail that the place alone cannot give (the peer of a connection, the
// message of a window) after the place.
template <class Body>
void guarded(Body&& body, const QString& detail, sourcePlace where = sourcePlace::current()) {
  static_assert(returnsNothing<Body>, "a guarded body that returns a value needs its failure: "
                                      "guarded(betaStuff::failWith(value), body, detail)");
  runReporting(
      body, [&] { return placeOf(where) + u' ' + detail; }, [] {});
}

// A guarded body that returns a value: `onFailure` is what the call gives when the body fails.
template <class Body, class Value>
auto guarded(const failure<Value>& onFailure, Body&& body,
             sourcePlace where = sourcePlace::current()) -> std::invoke_result_t<Body&> {
  using result = std::invoke_result_t<Body&>;
  static_assert(!std::is_void_v<result>, "a guarded body that returns nothing has no failure");
  return runReporting(
      body, [&] { return placeOf(where); }, [&]() -> result { return result(onFailure.value); });
}

template <class Body, class Value>
auto guarded(const failure<Value>& onFailure, Body&& body, const QString& detail,
             sourcePlace where = sourcePlace::current()) -> std::invoke_result_t<Body&> {
  using result = std::invoke_result_t<Body&>;
  static_assert(!std::is_void_v<result>, "a guarded body that returns nothing has no failure");
  return runReporting(
      body, [&] { return placeOf(where) + u' ' + detail; },
      [&]() -> result { return result(onFailure.value); });
}

// Makes `body` a guarded handler to give a signal, a timer or a posted callback: the callable it
// returns runs `body` with the arguments it is called with (as many as `body` takes), guarded as
// above with the place where it was made, the line that connects it. So the handler is an entry
// with a guard of its own and its callees need none:
//   connect(ok_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { ok_Action(); }));
template <class Body>
auto guardedSlot(Body body, sourcePlace where = sourcePlace::current()) {
  return [
    body = std::move(body), where
  ](auto&&... args) mutable -> void requires std::is_invocable_v<Body&, decltype(args)...> {
    static_assert(std::is_void_v<std::invoke_result_t<Body&, decltype(args)...>>,
                  "a guarded handler that answers needs its failure: "
                  "guardedSlot(betaStuff::failWith(value), body)");
    guarded([&] { body(std::forward<decltype(args)>(args)...); }, where);
  };
}

// The same for a handler whose caller takes its answer: `onFailure` is the answer when it fails.
template <class Body, class Value>
auto guardedSlot(failure<Value> onFailure, Body body, sourcePlace where = sourcePlace::current()) {
  return [body = std::move(body), onFailure = std::move(onFailure),
          where](auto&&... args) mutable -> std::invoke_result_t<Body&, decltype(args)...> {
    return guarded(
        onFailure, [&] { return body(std::forward<decltype(args)>(args)...); }, where);
  };
}

}  // namespace quillet::betaStuff
