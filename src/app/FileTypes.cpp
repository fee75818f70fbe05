/*
 * Keeps the document types in one fixed array that Initialize fills and the accessors read by
 * position. The row order in Initialize therefore decides what each accessor returns.
 */
#include "app/FileTypes.h"

#include <array>

namespace quillet::FileTypes {

namespace {

// Built on the first call, so callers get valid, though blank, entries even before Initialize.
std::array<FileType, 4>& registry() {
  static std::array<FileType, 4> types;
  return types;
}

}  // namespace

void Initialize() {
  const struct {
    const char *name, *type, *creator;
  } rows[] = {{"prefs", "TEXT", "Z*ur"},
              {"special/any", "????", "????"},
              {"destlist", "TEXT", "Z*ur"},
              {"mailastext", "TEXT", "ttxt"}};
  for (size_t i = 0; i < registry().size(); ++i) {
    FileType t;
    t.name = QString::fromLatin1(rows[i].name);
    t.extensions = QString();
    t.macType = QString::fromLatin1(rows[i].type);
    t.macCreator = QString::fromLatin1(rows[i].creator);
    registry()[i] = t;
  }
}

const FileType& pPrefs() { return registry()[0]; }
const FileType& pSpecialAny() { return registry()[1]; }
const FileType& pDestlist() { return registry()[2]; }
const FileType& pMailastext() { return registry()[3]; }

std::optional<FileType> byName(const QString& name) {
  for (const FileType& t : registry()) {
    // Skipping unnamed entries keeps an empty name from matching the blank ones that exist before
    // Initialize.
    if (!t.name.isEmpty() && t.name.compare(name, Qt::CaseInsensitive) == 0) return t;
  }
  return std::nullopt;
}

}  // namespace quillet::FileTypes
