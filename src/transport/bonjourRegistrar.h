#pragma once
// The registration of the local peer's DNS-SD service. `register` is a C++ keyword, hence
// `register_`.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace quillet {

class bonjourRegistrar {
 public:
  virtual ~bonjourRegistrar() = default;
  // Registers the service `name` of our type on `port` (every interface; `domain` empty for the
  // default domains) with `text` as its TXT record's one string. Registering again replaces the
  // earlier registration. True when the registration has been started.
  virtual bool register_(const QString& name, const QString& domain, int32_t port,
                         const QByteArray& text) = 0;
  // Withdraws the registration.
  virtual void Close() = 0;
};

}  // namespace quillet
