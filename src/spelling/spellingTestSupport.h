#pragma once
// For the spelling tests: fixture dictionaries and a clean slate of the shared word sources.
#include <QStringList>
#include <QTemporaryDir>

#include "core/testApplication.h"
#include "core/testFiles.h"
#include "spelling/SpellerStuff.h"

namespace quillet::spellingTest {

// The generated dictionary of the build.
inline QString generatedDictionary() { return QStringLiteral(QUILLET_DICTIONARY); }

// Publishes a dictionary of these lines (in the order given) and starts empty user words kept
// in memory only.
inline void useWords(const QStringList& lines) {
  SpellerStuff::spellerReset();
  SpellerStuff::spellerPublishDictionary(spellerWordList::fromText(lines.join('\n').toUtf8()));
  SpellerStuff::spellerStartUser(QString());
}

// The generated dictionary, loaded once per test program.
inline void useGeneratedDictionary() {
  static const auto list = spellerWordList::load(generatedDictionary());
  SpellerStuff::spellerReset();
  SpellerStuff::spellerPublishDictionary(list);
  SpellerStuff::spellerStartUser(QString());
}

}  // namespace quillet::spellingTest
