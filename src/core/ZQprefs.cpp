/*
 * Holds the table of default preferences and opens the store on it. Small functions build the text
 * styles, the table pairs each key with a function that makes its value, and getDefaults runs
 * those functions in order into a hash. The constructor passes such a hash to the base class's
 * initialize, while isDefaultKey builds one only to look a key up.
 */
#include "core/ZQprefs.h"

#include <memory>
#include <vector>

#include "core/TextAttributes.h"
#include "core/aHash.h"
#include "core/notifyParams.h"
#include "core/startupItemsState.h"

namespace quillet {

namespace {

// Style A: the user's own texts. Only the colour and the underline are applied, so a style
// change keeps what the user set by hand.
std::shared_ptr<TextAttributes> styleA() {
  auto style = std::make_shared<TextAttributes>();
  style->setAllFlags(1);
  // These must come after setAllFlags, which would set them to 1 again. Colour and underline keep
  // their 1, so the saved flags read 0 0 0 0 1 1 in the order bold, font, italic, size, colour,
  // underlined.
  style->fontFlags = style->sizeFlags = style->boldFlags = style->italicFlags = 0;
  return style;
}

// Style B: message headers, in blue.
std::shared_ptr<TextAttributes> styleB() {
  auto style = std::make_shared<TextAttributes>();
  style->theColor = color{0, 0, 255};
  style->setAllFlags(1);
  // Leaves the colour flag as the only 0; the saved flags read 1 1 1 1 0 1.
  style->colorFlags = 0;
  return style;
}

// Style C: web links, green and underlined.
std::shared_ptr<TextAttributes> styleC() {
  auto style = std::make_shared<TextAttributes>();
  style->theColor = color{0, 255, 0};
  style->underlined = true;
  style->setAllFlags(1);
  style->colorFlags = style->underlinedFlags = 0;
  return style;
}

// Style D: misspelled words, like links but purple.
std::shared_ptr<TextAttributes> styleD() {
  // Copies the whole link record, flags and underline included, so a later change to styleC
  // reaches this style as well. Only the colour is its own.
  auto style = std::make_shared<TextAttributes>(*styleC());
  style->theColor = color{200, 0, 200};
  return style;
}

// Style F: the header line of printed pages.
std::shared_ptr<TextAttributes> styleF() {
  // The flags are not touched here and keep the record's initial values, saved as six zeros. The
  // font keeps its initial value too.
  auto style = std::make_shared<TextAttributes>();
  style->size = 9;
  style->underlined = true;
  style->theColor = color{0, 0, 255};
  return style;
}

// The table keeps a function and not a finished value because records are held by shared pointer.
// A stored record would be the same object for every hash filled from the table, and a change made
// through one would show in the others. The makers capture nothing, which is what lets a lambda
// convert to this plain function pointer.
struct defaultPair {
  const char* key;
  variant (*make)();
};

// The defaults, in the order in which they are added (and written to a new file).
const std::vector<defaultPair>& defaultPairs() {
  // An entry's place here is its place in a new file, and keys missing from an existing file are
  // appended in this order. ZQprefsTest compares a new file byte for byte and counts the entries,
  // so a change here needs the same change there.
  static const std::vector<defaultPair> pairs = {
      {"notifyMail",
       [] {
         return variant(
             std::make_shared<notifyParams>(false, true, false, true, "Quillet Continue", 75));
       }},
      {"notifyAlert",
       [] {
         return variant(std::make_shared<notifyParams>(true, true, false, true, "Quillet New", 90));
       }},
      {"sendSoundActive", [] { return variant(true); }},
      {"sendSound", [] { return variant("Quillet Send"); }},
      {"sendSoundVolume", [] { return variant(int32_t{75}); }},
      {"hangupSoundActive", [] { return variant(true); }},
      {"hangupSound", [] { return variant("Quillet Hang Up"); }},
      {"hangupSoundVolume", [] { return variant(int32_t{75}); }},
      {"confirmDelete", [] { return variant(true); }},
      {"reloadSounds", [] { return variant(false); }},
      {"styleMessageText", [] { return variant(styleA()); }},
      {"styleMessageList", [] { return variant(styleA()); }},
      {"styleDestList", [] { return variant(styleA()); }},
      {"startupState", [] { return variant(std::make_shared<startupItemsState>(true, true)); }},
      {"quitOptions", [] { return variant(int32_t{1}); }},
      {"sortlast", [] { return variant(false); }},
      {"styleHeader", [] { return variant(styleB()); }},
      {"styleWebLink", [] { return variant(styleC()); }},
      {"styleSpellError", [] { return variant(styleD()); }},
      {"stylePrintBody", [] { return variant(std::make_shared<TextAttributes>()); }},
      {"stylePrintHeader", [] { return variant(styleF()); }},
      {"copyWithStyle", [] { return variant(true); }},
      {"returnSends", [] { return variant(true); }},
      {"findMatchCase", [] { return variant(false); }},
      {"findSubjectsOnly", [] { return variant(false); }},
      {"pageSetup", [] { return variant(QString()); }},
      {"autoSpell", [] { return variant(true); }},
      {"delAfterSend", [] { return variant(true); }},
      {"saveZibBacks", [] { return variant(false); }},
      {"showZBsend", [] { return variant(true); }},
      {"firstAutoDelete", [] { return variant(true); }},
      {"selectAllRecipients", [] { return variant(false); }},
      {"archiveOnHangup", [] { return variant(false); }},
      // What one writer's kept, unarchived text may take, in MiB; a lab sets less.
      {"keptTextLimitMB", [] { return variant(int32_t{1024}); }},
      {"trashOptions", [] { return variant(int32_t{720}); }},
      {"logLevel", [] { return variant(int32_t{4}); }},
      {"reminderDefault", [] { return variant("d1.2"); }},
      {"colWwho", [] { return variant(int32_t{120}); }},
      {"colwFolder", [] { return variant(int32_t{90}); }},
      {"colwDate", [] { return variant(int32_t{120}); }},
      {"showTimestamps", [] { return variant(false); }},
      {"showRecipients", [] { return variant(false); }},
      {"showWindowArchivesNote", [] { return variant(true); }},
      {"showFunnies", [] { return variant(true); }},
      {"identityPass", [] { return variant(QString::fromLatin1(fileHash::defaultStorePassword)); }},
  };
  return pairs;
}

}  // namespace

ZQprefs::ZQprefs(const QString& storageFolder) {
  aHash defaults;
  // During construction the virtual call stays with this class, so a subclass's own defaults would
  // not be included.
  getDefaults(defaults);
  initialize(storageFolder, &defaults, QStringLiteral("preferences"), QStringLiteral("prefs"),
             QStringLiteral("Preferences"));
}

void ZQprefs::getDefaults(hash& defaults) {
  for (const defaultPair& pair : defaultPairs()) defaults.set(pair.key, pair.make());
}

bool ZQprefs::isDefaultKey(const QString& key) {
  // Asks a fresh table and not the open store, since the store may also hold unknown keys kept
  // from an older file; those must answer false. Every call makes all the records anew, which
  // counts if it is used in a loop.
  aHash defaults;
  getDefaults(defaults);
  return defaults.defined(key);
}

}  // namespace quillet
