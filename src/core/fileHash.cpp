/*
 * Moves a dictionary between memory and one file, keeping changes made in the middle of a save out
 * of the pass being written. A save opens a replacement writer, serializes, enciphers if asked,
 * writes and commits, then replays the queued changes, and repeats if another save was asked for
 * meanwhile. A load reads the file whole, deciphers it if asked and hands the text to hashStuff.
 * When a load fails and the file cannot be moved away, damagedInPlace makes later saves refuse.
 */
#include "core/fileHash.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "core/appContext.h"
#include "core/exceptions.h"
#include "core/hashStuff.h"
#include "core/logger.h"
#include "core/passwordCipher.h"
#include "core/storeTrouble.h"

namespace quillet {

namespace {

void logFailure(const QString& text) {
  if (auto* l = theApp().theLog) l->log(3, QStringLiteral("fileHash"), text);
}

}  // namespace

fileHash::fileHash(const QString& file, const QString& fileType) { setFile(file, fileType); }

fileHash::~fileHash() = default;

void fileHash::setFile(const QString& file, const QString& type) {
  file_ = file;
  fileType = type;
  // The flusher is tied to the previous file's folder; the next successful save makes one for the
  // new folder.
  sync_.reset();
}

void fileHash::set(const QString& key, const variant& value) {
  if (amSaving)
    commandQueue.push_back({queuedChange::kind::set, key, value});
  else
    aHash::set(key, value);
}

void fileHash::delete_(const QString& key) {
  if (amSaving)
    commandQueue.push_back({queuedChange::kind::delete_, key, {}});
  else
    aHash::delete_(key);
}

void fileHash::clear() {
  if (amSaving) {
    // Whatever was queued before would be cleared anyway.
    commandQueue.clear();
    commandQueue.push_back({queuedChange::kind::clear, {}, {}});
  } else {
    aHash::clear();
  }
}

void fileHash::doQueue() {
  while (!commandQueue.empty()) {
    // Taken off the queue before it is applied, so a change that throws is not replayed again.
    queuedChange change = std::move(commandQueue.front());
    commandQueue.pop_front();
    switch (change.what) {
      case queuedChange::kind::set:
        // The base class is named outright because amSaving is still true during a save's replay:
        // a plain set() would queue the change again and this loop would not end.
        aHash::set(change.key, change.value);
        break;
      case queuedChange::kind::delete_:
        aHash::delete_(change.key);
        break;
      case queuedChange::kind::clear:
        aHash::clear();
        break;
    }
  }
}

void fileHash::save() { saveAs(false); }

void fileHash::saveEncrypted() { saveAs(true); }

void fileHash::saveAs(bool encrypted) {
  if (file_.isEmpty()) throw NilObjectException("fileHash without a file");
  if (amSaving) {
    // The argument of the inner call is dropped: saveEncrypted during a plain save gives one more
    // plain pass.
    needSave = true;
    return;
  }
  amSaving = true;
  try {
    do {
      needSave = false;
      writeOnce(encrypted);
      // Replayed before needSave is tested, so an extra pass includes the queued changes: with
      // a=old, a set to "new" plus a save during the first pass makes the second write a=new.
      doQueue();
    } while (needSave);
  } catch (...) {
    // Never stay in the saving state, or every later change would only be queued.
    amSaving = false;
    needSave = false;
    doQueue();
    throw;
  }
  amSaving = false;
}

void fileHash::writeOnce(bool encrypted) {
  if (damagedInPlace) {
    logFailure(
        QStringLiteral("%1 could not be read nor set aside; it is not written over.").arg(file_));
    return;
  }
  std::unique_ptr<atomicWriter::streamedReplace> out = openForSave(file_, fileType);
  if (!out) return;
  QByteArray bytes = hashStuff::serializeHash(*this).toUtf8();
  if (encrypted) {
    bytes = passwordCipher::encrypt(bytes, storePassword);
    // Empty output can only mean failure, since even an empty dictionary enciphers to
    // passwordCipher::overhead bytes.
    if (bytes.isEmpty()) {
      logFailure(QStringLiteral("Could not encipher %1; the file was not written.").arg(file_));
      return;  // the writer goes uncommitted: the old file stays
    }
  }
  QString failure = out->write(bytes);
  // Commit is reached only after a complete write; an empty text means success for both calls.
  if (failure.isEmpty()) failure = out->commit();
  if (!failure.isEmpty()) {
    logFailure(QStringLiteral("Could not save %1: %2").arg(file_, failure));
    storeTrouble::saveFailed(file_, failure);
    return;
  }
  if (!sync_)
    sync_ = std::make_unique<backgroundSync>(QFile::encodeName(QFileInfo(file_).absolutePath()));
  sync_->changed();
}

std::unique_ptr<atomicWriter::streamedReplace> fileHash::openForSave(const QString& file,
                                                                     const QString&) {
  const QFileInfo info(file);
  // O_DIRECTORY makes a parent that is a plain file fail here, with errno giving the reason.
  const int folder =
      ::open(QFile::encodeName(info.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  QString failure;
  std::unique_ptr<atomicWriter::streamedReplace> out;
  if (folder < 0) {
    failure = QString::fromLocal8Bit(std::strerror(errno));
  } else {
    // Settings may hold private texts: the new file is made readable by its owner only.
    out =
        std::make_unique<atomicWriter::streamedReplace>(folder, QFile::encodeName(info.fileName()));
    ::close(folder);
    failure = out->failure();
  }
  if (failure.isEmpty()) return out;
  logFailure(QStringLiteral("Could not save %1: %2").arg(file, failure));
  storeTrouble::saveFailed(file, failure);
  return nullptr;
}

void fileHash::load() { loadFrom(false); }

void fileHash::loadEncrypted() { loadFrom(true); }

void fileHash::loadFrom(bool encrypted) {
  if (file_.isEmpty()) throw NilObjectException("fileHash without a file");
  QFile in(file_);
  if (!in.exists()) return;
  if (!in.open(QIODevice::ReadOnly)) {
    logFailure(QStringLiteral("Could not read %1: %2").arg(file_, in.errorString()));
    setAside(in.errorString());
    return;
  }
  QByteArray bytes = in.readAll();
  in.close();
  if (encrypted) {
    std::optional<QByteArray> plain = passwordCipher::decrypt(bytes, storePassword);
    // Tested as an optional, not for emptiness: an enciphered empty dictionary deciphers to no
    // bytes and still counts as read.
    if (!plain) {
      logFailure(QStringLiteral("Could not decipher %1; it was not read.").arg(file_));
      setAside(QStringLiteral("it does not decipher"));
      return;
    }
    bytes = std::move(*plain);
  }
  // What was read of a file cut short stays: the rest is gone either way.
  if (!hashStuff::unserializeHash(*this, QString::fromUtf8(bytes))) {
    logFailure(QStringLiteral("%1 ends inside a pair; it was read only in part.").arg(file_));
    setAside(QStringLiteral("it ends inside a pair"));
  }
}

void fileHash::setAside(const QString& reason) {
  // storeTrouble gives back the new name, such as settings.damaged-2 when settings.damaged is
  // taken; an empty name means the file is still in place.
  damagedInPlace = storeTrouble::setAside(file_, reason).isEmpty();
}

}  // namespace quillet
