#pragma once
// The installed fonts, for the font pop-up of the text-style pane, and the stand-ins for the
// fonts that stored settings name but Linux lacks.
#include <QString>
#include <QStringList>

class QComboBox;

namespace quillet::fontUtilities {

// Appends one row per installed font, in the font database's order, and selects the row of
// `fontName` (letter case ignored; a name listed twice selects its later row). The menu is to be
// empty: the selected index counts the fonts from 0. A name that is not installed leaves the
// selection as the combo box leaves it. An unexpected error goes to the exception reporter.
void fontUtilsFillFontMenu(QComboBox& menu, const QString& fontName);
// The same over a given list of font names.
void fontUtilsFillFontMenu(QComboBox& menu, const QStringList& fonts, const QString& fontName);

// Shows the classic Macintosh fonts that stored styles name ("Geneva" above all) in the system's
// own sans or fixed font, keeping the stored names as they are. Idempotent; needs a
// QGuiApplication. Every function that puts a style's font on text calls it.
void installFontSubstitutions();

}  // namespace quillet::fontUtilities
