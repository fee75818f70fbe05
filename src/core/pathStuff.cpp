#include "core/pathStuff.h"

namespace quillet::pathStuff {

QString componentError(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("the name is empty");
  if (name == QLatin1String(".") || name == QLatin1String(".."))
    return QStringLiteral("the name is \"%1\"").arg(name);
  for (const QChar c : name) {
    if (c == QLatin1Char('/')) return QStringLiteral("the name holds \"/\"");
    // Category Cc covers NUL, the C0 and C1 controls and DEL.
    if (c.category() == QChar::Other_Control)
      return QStringLiteral("the name holds the control character %1").arg(c.unicode());
  }
  // A lone surrogate cannot be written as UTF-8 and would be changed on the way to the file
  // system, so the name could not be found again under the same text.
  if (!name.isValidUtf16()) return QStringLiteral("the name is not valid text");
  // A UTF-16 unit takes at most three bytes of UTF-8: short names need no conversion.
  if (name.size() * 3 > maxComponentBytes && name.toUtf8().size() > maxComponentBytes)
    return QStringLiteral("the name is longer than %1 bytes").arg(maxComponentBytes);
  return {};
}

QString childPath(const QString& folder, const QString& name, QString* error) {
  QString why = componentError(name);
  if (!why.isEmpty()) {
    if (error) *error = why;
    return {};
  }
  return folder + QLatin1Char('/') + name;
}

}  // namespace quillet::pathStuff
