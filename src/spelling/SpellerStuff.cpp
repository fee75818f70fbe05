/*
 * Keeps the word sources and the marking colour in one globals object reached through g(). The
 * loaders fill it, the accessors read it, and spellerReset puts a fresh one in its place. A new
 * dictionary replaces the old list as a whole, while a change to the user words alters the set in
 * memory first and then rewrites its file.
 */
#include "spelling/SpellerStuff.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/atomicWriter.h"

namespace quillet::SpellerStuff {

namespace {

// The marks' colour when no style says otherwise: the default of "styleSpellError".
constexpr color kDefaultColor{200, 0, 200};

struct globals {
  // Never null: it starts as the empty list and spellerPublishDictionary replaces null by that
  // list, so the accessors dereference it unchecked.
  std::shared_ptr<const spellerWordList> wordList = spellerWordList::empty();
  std::unique_ptr<spellerUserWords> user;
  QString userFile;
  color incorrect = kDefaultColor;
};

globals& g() {
  // Built at the first call, so it does not depend on the order in which other files' statics are
  // set up.
  static globals state;
  return state;
}

}  // namespace

// The reference is good only while this list stays published; a caller that must outlast a
// replacement holds gWordListShared() instead.
const spellerWordList& gWordList() { return *g().wordList; }
std::shared_ptr<const spellerWordList> gWordListShared() { return g().wordList; }
int32_t gWordListLength() { return g().wordList->length(); }
spellerUserWords* gWordUser() { return g().user.get(); }
QString userDictionaryFile() { return g().userFile; }
color gIncorrectColor() { return g().incorrect; }
void setIncorrectColor(color c) { g().incorrect = c; }
bool spellerIsLoaded() { return gWordListLength() > 0; }

void spellerInitGlobal(const QString& dictionaryFolder, const QString& dataFolder, color c) {
  // This comes first because it records the path that userDictionaryFile() hands to
  // spellerLoadUser below.
  spellerStartUser(spellerGetDictionaryFile(QStringLiteral("user words"), dataFolder));
  spellerLoadDictionary(spellerGetDictionaryFile(QStringLiteral("dictionary"), dictionaryFolder));
  spellerLoadUser(userDictionaryFile());
  setIncorrectColor(c);
}

QString spellerGetDictionaryFile(const QString& name, const QString& folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
  return QDir(folder).filePath(name);
}

void spellerLoadDictionary(const QString& file) {
  spellerPublishDictionary(spellerWordList::load(file));
}

void spellerPublishDictionary(std::shared_ptr<const spellerWordList> list) {
  g().wordList = list ? std::move(list) : spellerWordList::empty();
}

void spellerStartUser(const QString& file) {
  g().user = std::make_unique<spellerUserWords>();
  g().userFile = file;
}

void spellerLoadUser(const QString& file) {
  if (file.isEmpty()) return;
  QFile f(file);
  if (f.open(QIODevice::ReadOnly)) spellerAddUserLines(f.readAll());
}

void spellerAddUserLines(const QByteArray& contents) {
  // A set started here has no file, so later saves return early and write nothing.
  if (!g().user) spellerStartUser(QString());
  qsizetype from = 0;
  // "Foo\r\n\r\nbar" gives "Foo", the empty word and "bar". A final newline adds no further word,
  // because from then equals the size.
  while (from < contents.size()) {
    qsizetype nl = contents.indexOf('\n', from);
    if (nl < 0) nl = contents.size();
    QByteArrayView line(contents.constData() + from, nl - from);
    if (line.endsWith('\r')) line.chop(1);
    g().user->insert(QString::fromUtf8(line));
    from = nl + 1;
  }
}

void spellerAddToUser(const QString& word) {
  if (!g().user) spellerStartUser(QString());
  g().user->insert(word);
  spellerSaveUserWords();
}

void spellerRemoveFromUser(const QString& word) {
  if (!g().user) spellerStartUser(QString());
  g().user->remove(word);
  spellerSaveUserWords();
}

QString spellerSaveUserWords() {
  const QString& file = g().userFile;
  if (file.isEmpty() || !g().user) return {};
  QByteArray bytes;
  // The "\r" written here is chopped off again by spellerAddUserLines.
  for (const QString& word : g().user->words()) bytes += word.toUtf8() + "\r\n";
  const QFileInfo info(file);
  const int folder =
      ::open(QFile::encodeName(info.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return QStringLiteral("the folder of \"user words\" cannot be opened");
  const QString error =
      atomicWriter::replaceAt(folder, QFile::encodeName(info.fileName()).constData(), bytes);
  ::close(folder);
  return error;
}

// Destroys the user set, so pointers from gWordUser() end here; a list held through
// gWordListShared() lives on.
void spellerReset() { g() = globals(); }

}  // namespace quillet::SpellerStuff
