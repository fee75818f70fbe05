/*
 * Load() runs at construction; a later call that cannot open the file or finds no dictionary on
 * top keeps the earlier pairs.
 */
#include "app/plistFile.h"

#include <QFile>

#include "app/plistStuff.h"

namespace quillet {

plistFile::plistFile(const QString& file) : myFile(file) { Load(); }

void plistFile::Load() {
  QFile f(myFile);
  if (!f.exists() || !f.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = f.readAll();
  f.close();
  if (auto top = plistStuff::parsePlist(bytes).as<plistDictionary>()) myD = top->d;
}

}  // namespace quillet
