/*
 * Puts each name through both isSafePathComponent and childPath, which take their verdict from
 * componentError, so the yes-or-no answer and the built path are checked to agree. A refused name
 * has to give an empty path and a reason; an accepted one gives the folder, a slash and the name
 * unchanged.
 */
#include <gtest/gtest.h>

#include "core/pathStuff.h"

namespace quillet {

TEST(pathStuff, refusesNamesThatAreNotOneComponent) {
  const QString unsafe[] = {
      QString(),
      QStringLiteral("."),
      QStringLiteral(".."),
      QStringLiteral("/"),
      QStringLiteral("a/b"),
      QStringLiteral("../x"),
      QStringLiteral("/etc"),
      QString(QChar(0)) + QStringLiteral("a"),
      QStringLiteral("a\nb"),
      QStringLiteral("a\rb"),
      QStringLiteral("tab\there"),
      QStringLiteral("del\x7f"),
      QString(QChar(0x85)),            // C1 control
      QString(QChar(0xD800)),          // lone surrogate
      QString(256, QLatin1Char('x')),  // over NAME_MAX
      QString(128, QChar(0x00E9)),     // 128 characters, 256 bytes of UTF-8
  };
  for (const QString& name : unsafe) {
    EXPECT_FALSE(pathStuff::isSafePathComponent(name)) << name.toStdString();
    QString error;
    EXPECT_TRUE(pathStuff::childPath(QStringLiteral("/tmp"), name, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(pathStuff, acceptsOrdinaryNames) {
  // The last name is exactly 255 bytes, the longest that passes. Three dots and a backslash are
  // ordinary here, as only ".", ".." and "/" have a meaning in a path.
  const QString safe[] = {
      QStringLiteral("1712345678901"), QStringLiteral(".DS_Store"),  QStringLiteral("..."),
      QStringLiteral("a b"),           QStringLiteral("Zoë's file"), QStringLiteral("a\\b"),
      QString(255, QLatin1Char('x')),
  };
  for (const QString& name : safe) {
    EXPECT_TRUE(pathStuff::isSafePathComponent(name)) << name.toStdString();
    EXPECT_EQ(pathStuff::childPath(QStringLiteral("/tmp/s"), name),
              QStringLiteral("/tmp/s/") + name);
  }
}

}  // namespace quillet
