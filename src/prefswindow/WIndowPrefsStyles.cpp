// The Text Styles and Color tabs of the preferences window.
#include <QFont>
#include <QFontInfo>
#include <limits>

#include "core/TextAttributes.h"
#include "core/ui/fontUtilities.h"
#include "core/ui/textStyling.h"
#include "editing/editFieldUndoableKeyChecker.h"
#include "prefswindow/WIndowPrefs.h"

namespace quillet {

QString WIndowPrefs::getCurrentTextStylePref() {
  switch (textStyleSelect_pop->currentIndex()) {
    case 0:
      return QStringLiteral("styleMessageText");
    case 1:
      return QStringLiteral("styleMessageList");
    case 2:
      return QStringLiteral("styleDestList");
    default:
      return QString();
  }
}

TextAttributes* WIndowPrefs::currentTextStyle() {
  const int i = textStyleSelect_pop->currentIndex();
  return i >= 0 && size_t(i) < textStyles.size() ? textStyles[size_t(i)].get() : nullptr;
}

void WIndowPrefs::setupTextStyle(int index) {
  if (index < 0 || size_t(index) >= textStyles.size()) return;
  const TextAttributes& t = *textStyles[size_t(index)];
  // Showing a style is no edit of it: the size field and the font menu tell of their changes.
  const bool wasInSetup = inSetup;
  inSetup = true;
  TextSize_txt->setText(QString::number(t.size));
  textStyling::setEditFieldStyle(t, *sampleText);
  bold_chk->setChecked(t.bold);
  italic_chk->setChecked(t.italic);
  textFont_pop->clear();
  fontUtilities::fontUtilsFillFontMenu(*textFont_pop, t.font);
  // A font that is not installed shows no row chosen; the style keeps its name. The pop-up
  // names the font its text is drawn in meanwhile, as the sample shows it, rather than nothing.
  if (textFont_pop->currentText().compare(t.font, Qt::CaseInsensitive) != 0)
    textFont_pop->setCurrentIndex(-1);
  textFont_pop->setPlaceholderText(QFontInfo(QFont(t.font)).family());
  inSetup = wasInSetup;
}

void WIndowPrefs::textStyleChanged(TextAttributes& style) {
  for (const auto& s : textStyles) {
    if (s.get() != &style) continue;
    changes.set(getCurrentTextStylePref(), variant(s));
    textStyling::setEditFieldStyle(style, *sampleText);
    return;
  }
}

void WIndowPrefs::textStyleSelect_pop_Change() {
  if (inSetup) return;
  setupTextStyle(textStyleSelect_pop->currentIndex());
}

void WIndowPrefs::textFont_pop_Change() {
  TextAttributes* t = currentTextStyle();
  if (inSetup || !t) return;
  const QString font = textFont_pop->currentText();
  if (font.isEmpty() || font.compare(t->font, Qt::CaseInsensitive) == 0) return;
  t->font = font;
  textStyleChanged(*t);
}

void WIndowPrefs::TextSize_txt_TextChange() {
  TextAttributes* t = currentTextStyle();
  if (inSetup || !t) return;
  // Digits only: a run too long for a number is as large a size as there is.
  bool ok = false;
  const qlonglong size = TextSize_txt->text().toLongLong(&ok);
  if (TextSize_txt->text().isEmpty()) {
    t->size = 0;
  } else {
    t->size = ok && size <= std::numeric_limits<int32_t>::max()
                  ? int32_t(size)
                  : std::numeric_limits<int32_t>::max();
  }
  textStyleChanged(*t);
}

void WIndowPrefs::bold_chk_Action() {
  TextAttributes* t = currentTextStyle();
  if (inSetup || !t) return;
  t->bold = bold_chk->isChecked();
  textStyleChanged(*t);
}

void WIndowPrefs::italic_chk_Action() {
  TextAttributes* t = currentTextStyle();
  if (inSetup || !t) return;
  t->italic = italic_chk->isChecked();
  textStyleChanged(*t);
}

void WIndowPrefs::setColor(TextAttributes& style, const QString& key, editFieldUndoable& field) {
  color chosen;
  if (!colorPicker(chosen)) return;
  style.theColor = chosen;
  for (const auto& s : {headerStyle, spellStyle, weblinkStyle})
    if (s.get() == &style) changes.set(key, variant(s));
  textStyling::setEditFieldStyle(style, field);
}

void WIndowPrefs::PushButton1_Action() {
  setColor(*headerStyle, QStringLiteral("styleHeader"), *header_txt);
}

void WIndowPrefs::PushButton2_Action() {
  setColor(*spellStyle, QStringLiteral("styleSpellError"), *spell_txt);
}

void WIndowPrefs::PushButton3_Action() {
  setColor(*weblinkStyle, QStringLiteral("styleWebLink"), *weblink_txt);
}

}  // namespace quillet
