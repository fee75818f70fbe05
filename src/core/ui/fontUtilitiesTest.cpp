/*
 * Checks the font menu over given lists and over the installed fonts, then the substitution of
 * "Geneva". The first test fixes which row is selected for single, repeated, absent and empty
 * names; the last one relies on state that stays in the process, since substitutions are
 * registered application-wide.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>

#include "core/ui/fontUtilities.h"
#include "core/ui/uiTestApp.h"

namespace quillet::fontUtilities {
namespace {

TEST(fontUtilities, FillsInOrderAndSelectsTheLastRowOfTheName) {
  uiTestApp();
  struct Case {
    QStringList fonts;
    QString name;
    int selected;
  } const cases[] = {
      {{"Alpha", "Beta", "Gamma"}, "beta", 1},
      {{"Alpha", "Beta", "BETA", "Gamma"}, "Beta", 2},
      // Not installed (or empty): the combo box keeps the row it chose itself.
      {{"Alpha", "Beta"}, "Geneva", 0},
      {{"Alpha", "Beta"}, "", 0},
      {{}, "Alpha", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    QComboBox menu;
    fontUtilsFillFontMenu(menu, c.fonts, c.name);
    ASSERT_EQ(menu.count(), c.fonts.size());
    for (int i = 0; i < c.fonts.size(); ++i) EXPECT_EQ(menu.itemText(i), c.fonts[i]);
    EXPECT_EQ(menu.currentIndex(), c.selected);
  }
}

TEST(fontUtilities, ListsTheInstalledFonts) {
  uiTestApp();
  const QStringList families = QFontDatabase::families();
  ASSERT_FALSE(families.isEmpty());
  QComboBox menu;
  // Asking for the last family makes the selection move off row 0, which the combo box would pick
  // unasked, whenever more than one family is installed.
  fontUtilsFillFontMenu(menu, families.last());
  EXPECT_EQ(menu.count(), families.size());
  EXPECT_EQ(menu.currentText(), families.last());
}

TEST(fontUtilities, StoredMacintoshFontsShowInTheSystemSansFont) {
  uiTestApp();
  // With the real font present no substitute is registered, and the expectations below would not
  // hold.
  if (QFontDatabase::hasFamily("Geneva")) GTEST_SKIP() << "this system has Geneva itself";
  installFontSubstitutions();
  installFontSubstitutions();  // a second call adds nothing
  const QString sans = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
  EXPECT_EQ(QFont::substitutes("Geneva").size(), 1);
  QFont geneva("Geneva", 11);
  EXPECT_EQ(geneva.family(), "Geneva");  // the name the settings keep
  // QFont gives back the family asked for, QFontInfo the one that matching found.
  EXPECT_EQ(QFontInfo(geneva).family(), sans);
}

}  // namespace
}  // namespace quillet::fontUtilities
