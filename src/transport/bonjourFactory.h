#pragma once
// Where the DNS-SD handler gets its registrar, browsers and lookups: this machine's DNS-SD
// client (avahiConnection) in the program, fakes in tests.
#include <memory>

#include "transport/bonjourBrowser.h"
#include "transport/bonjourLookup.h"
#include "transport/bonjourRegistrar.h"

namespace quillet {

class XJbonjourHandler;

class bonjourFactory {
 public:
  virtual ~bonjourFactory() = default;
  // Whether the DNS-SD client can be used at all (a daemon was reached and has not gone away).
  virtual bool available() = 0;
  virtual std::unique_ptr<bonjourRegistrar> makeRegistrar() = 0;
  // Browsers and lookups report to `handler`, which must outlive them.
  virtual std::unique_ptr<bonjourBrowser> makeBrowser(XJbonjourHandler& handler) = 0;
  virtual std::unique_ptr<bonjourLookup> makeLookup(XJbonjourHandler& handler) = 0;
};

}  // namespace quillet
