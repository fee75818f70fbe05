/*
 * Holds the process's one appContext, built when theApp is first called.
 */
#include "core/appContext.h"

namespace quillet {

appContext& theApp() {
  static appContext context;
  return context;
}

}  // namespace quillet
