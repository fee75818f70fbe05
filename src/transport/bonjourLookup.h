#pragma once
// The resolve of one DNS-SD service instance: its IPv4 address, port and TXT record. An answer
// sets `done` and, when it carries an address, goes to XJbonjourHandler::checkLookup. A lookup
// stops when it is destroyed.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace quillet {

class bonjourLookup {
 public:
  virtual ~bonjourLookup() = default;
  // True once an answer (or a failure) has come.
  virtual bool getDone() = 0;
  virtual void setName(const QString& name) = 0;
  // Starts resolving the instance `name` of `type` in `domain` on `interfaceIndex` (0: every
  // interface). True when the resolve has started.
  virtual bool lookup(int32_t interfaceIndex, const QString& name, const QString& type,
                      const QString& domain) = 0;
  // The answer's IPv4 address as text; empty when none came or it did not resolve.
  virtual QString getTheIP() = 0;
  virtual int32_t getThePort() = 0;
  // The TXT record without the length byte of its first string.
  virtual QByteArray getTheTxtRecord() = 0;
  virtual QString getName() = 0;
};

}  // namespace quillet
