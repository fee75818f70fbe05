#pragma once
// The word sources of the spelling checker and the colour of its marks, one set for the whole
// process and shared by every speller field: the dictionary word list, the user's own words
// (the file "user words" in the data folder) and the marking colour.
//
// Event-loop thread only. The dictionary may be read on a worker (spellerWordList::load) and is
// then published here as a whole, so readers see either no list or a complete one. Nothing here
// reports to the user or to the log.
#include <QString>
#include <memory>

#include "core/color.h"
#include "spelling/spellerUserWords.h"
#include "spelling/spellerWordList.h"

namespace quillet::SpellerStuff {

// The dictionary: empty until a load has finished.
const spellerWordList& gWordList();
std::shared_ptr<const spellerWordList> gWordListShared();
int32_t gWordListLength();
// The user's own words; null until spellerInitGlobal runs.
spellerUserWords* gWordUser();
// The "user words" file; empty when it has no place (no data folder), and then the words live
// in memory only.
QString userDictionaryFile();
// The colour of the marks.
color gIncorrectColor();
void setIncorrectColor(color c);

// Makes a new empty set of user words, loads "dictionary" from the dictionary folder and "user
// words" from the data folder, and takes the colour. A second call starts afresh.
void spellerInitGlobal(const QString& dictionaryFolder, const QString& dataFolder, color c);
// The folder's child `name`; empty when the folder is empty or does not exist (a bare name is
// never looked for in the working folder).
QString spellerGetDictionaryFile(const QString& name, const QString& folder);
// Replaces the word list by the file's lines (an empty list for a missing or empty file).
void spellerLoadDictionary(const QString& file);
// Publishes a list loaded elsewhere (a worker) as the word list.
void spellerPublishDictionary(std::shared_ptr<const spellerWordList> list);
// The user words as spellerInitGlobal starts them: a new empty set, to be saved in `file`.
void spellerStartUser(const QString& file);
// Adds every line of the file to the user words (an empty line is the empty word).
void spellerLoadUser(const QString& file);
// The same, from the contents of a file read elsewhere.
void spellerAddUserLines(const QByteArray& contents);
void spellerAddToUser(const QString& word);
void spellerRemoveFromUser(const QString& word);
// Rewrites "user words" from the set, atomically and mode 0600; the empty text on success or
// when there is no file to write, else the reason. The set keeps its members either way.
QString spellerSaveUserWords();
bool spellerIsLoaded();

// Back to the state at program start (for tests).
void spellerReset();

}  // namespace quillet::SpellerStuff
