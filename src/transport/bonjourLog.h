#pragma once
// The log entries of DNS-SD, under the category "XJbonjour".
#include <QString>

#include "core/appContext.h"
#include "core/logger.h"

namespace quillet {

inline void bonjourLog(int level, const QString& text) {
  if (auto* l = theApp().theLog) l->log(level, QStringLiteral("XJbonjour"), text);
}

}  // namespace quillet
