#pragma once
// Finder flags of files and folders. Linux file systems keep no Finder information, so there is
// nothing to read or write: every item reads as having no flags, and setting them does nothing.
// Callers (the attachments catalog's has-bundle bit) work unchanged on top of that.
#include <QString>
#include <cstdint>

namespace quillet::MacFileDeclares {

// The has-bundle flag: a folder shown as a single package.
inline constexpr int32_t hasBundleFlag = 0x2000;

// The item's Finder flags: always 0 here, the value of an item without Finder information.
int32_t GetFinderInfoFlags(const QString& path);

// Combines the item's Finder flags with `flags` by `mode`; a no-op here, for want of a place to
// keep them.
void SetFinderInfoFlags(const QString& path, int32_t flags, int32_t mode);

}  // namespace quillet::MacFileDeclares
