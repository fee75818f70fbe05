#pragma once
// The program's four document types, by which settings stores, the destination list, the
// transcript saver and the file choosers name the kind of file they make or accept. Each keeps
// the Macintosh type and creator codes of its files for the record: this system keeps no such
// codes, so files are made exactly as the type names them (no name extension added) and nothing
// more is written. "special/any" accepts every file.
#include <QString>
#include <optional>

namespace quillet {

struct FileType {
  QString name;
  QString macType;     // four characters
  QString macCreator;  // four characters
  QString extensions;  // empty: files keep their bare names

  bool acceptsAnyFile() const { return macType == QLatin1String("????"); }
};

namespace FileTypes {

// Makes and registers the four types; runs once at the very start of the program (again is
// harmless).
void Initialize();

// The registered types, empty before Initialize.
const FileType& pPrefs();
const FileType& pSpecialAny();
const FileType& pDestlist();
const FileType& pMailastext();

// The registered type of that name (compared without regard to letter case).
std::optional<FileType> byName(const QString& name);

}  // namespace FileTypes
}  // namespace quillet
