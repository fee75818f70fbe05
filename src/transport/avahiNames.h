#pragma once
// The texts the Avahi client library takes for a service type and a domain.
#include <QByteArray>
#include <QString>

namespace quillet::avahiNames {

// A service type without the trailing "." of its DNS form ("_vqx-xj5._tcp").
inline QByteArray type(const QString& serviceType) {
  QByteArray t = serviceType.toUtf8();
  if (t.endsWith('.')) t.chop(1);
  return t;
}

// Null for the default domains, which an empty domain means.
struct domainText {
  QByteArray bytes;
  operator const char*() const { return bytes.isEmpty() ? nullptr : bytes.constData(); }
};
inline domainText domain(const QString& d) { return {d.toUtf8()}; }

}  // namespace quillet::avahiNames
