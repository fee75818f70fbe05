#include "spelling/SpellInitializeThread.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QThreadPool>

#include "core/betaStuff.h"
#include "spelling/SpellerStuff.h"

namespace quillet {

void SpellInitializeThread::Event_Run(const QString& dictionaryFolder, const QString& dataFolder,
                                      color markColor) {
  const QString userFile =
      SpellerStuff::spellerGetDictionaryFile(QStringLiteral("user words"), dataFolder);
  SpellerStuff::spellerStartUser(userFile);
  const QString dictionary =
      SpellerStuff::spellerGetDictionaryFile(QStringLiteral("dictionary"), dictionaryFolder);
  QPointer<SpellInitializeThread> self(this);
  QThreadPool::globalInstance()->start([self, dictionary, userFile, markColor] {
    auto list = spellerWordList::load(dictionary);
    const std::shared_ptr<const spellerWordList> warm = list;
    QByteArray userLines;
    if (QFile f(userFile); !userFile.isEmpty() && f.open(QIODevice::ReadOnly))
      userLines = f.readAll();
    // The application object outlives every worker; the guard is read on its thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        betaStuff::guardedSlot([self, list = std::move(list), userLines, markColor]() mutable {
          if (!self) return;
          SpellerStuff::spellerPublishDictionary(std::move(list));
          SpellerStuff::spellerAddUserLines(userLines);
          SpellerStuff::setIncorrectColor(markColor);
          self->finished = true;
          if (self->whenLoaded) self->whenLoaded(SpellerStuff::spellerIsLoaded());
        }),
        Qt::QueuedConnection);
    // The list answers as it stands; its search tables are made here rather than at the first
    // check of each letter, while the event loop already uses it.
    warm->prepare();
  });
}

}  // namespace quillet
