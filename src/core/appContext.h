#pragma once
// What the core library needs to know of the application object: its one logger and whether a
// quit has been accepted. The application sets both; the core only reads them.

namespace quillet {

class logger;

struct appContext {
  logger* theLog = nullptr;  // not owned
  bool quitting = false;
};

// The one context of this process.
appContext& theApp();

}  // namespace quillet
