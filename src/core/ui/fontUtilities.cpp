/*
 * Fills a combo box with font names while looking for the wanted one, and registers substitutes
 * for three Macintosh font names with Qt's font matching.
 */
#include "core/ui/fontUtilities.h"

#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include "core/betaStuff.h"

namespace quillet::fontUtilities {

void fontUtilsFillFontMenu(QComboBox& menu, const QStringList& fonts, const QString& fontName) {
  try {
    int selected = -1;
    for (int i = 0; i < fonts.size(); ++i) {
      // The loop goes on after a match, so a later row replaces an earlier one: "Beta", "BETA" in
      // rows 1 and 2 select 2.
      if (fonts[i].compare(fontName, Qt::CaseInsensitive) == 0) selected = i;
      menu.addItem(fonts[i]);
    }
    // Setting -1 would clear the row the combo box chose itself when the first item came in.
    if (selected >= 0) menu.setCurrentIndex(selected);
  } catch (const std::exception& e) {
    betaStuff::betaException(e, QStringLiteral("fillFontMenu"));
  }
}

void fontUtilsFillFontMenu(QComboBox& menu, const QString& fontName) {
  fontUtilsFillFontMenu(menu, QFontDatabase::families(), fontName);
}

void installFontSubstitutions() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The families the system fonts resolve to: the theme may name a generic ("Sans Serif").
  const QString sans = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
  const QString fixed = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
  // standIn refers to the two local strings above, so the table must not outlive this call.
  const struct {
    const char* name;
    const QString& standIn;
  } table[] = {{"Geneva", sans}, {"Lucida Grande", sans}, {"Monaco", fixed}};
  for (const auto& entry : table) {
    const QString name = QString::fromLatin1(entry.name);
    // A system that really has the font shows it as it is.
    if (QFontDatabase::hasFamily(name) || entry.standIn.isEmpty()) continue;
    QFont::insertSubstitution(name, entry.standIn);
  }
}

}  // namespace quillet::fontUtilities
