#pragma once
// Deleting a file, a link or a whole folder tree of the program's own.
//
// A received bundle may unpack into folders nested far deeper than the process may hold open
// descriptors, or than a path may be long. So the walk holds no more than three descriptors
// whatever the depth, never builds a path below the item given, and reads each folder once:
// deleting is linear in the items. It never leaves the item it was given: links are deleted
// themselves, never followed, and a folder is only ever left for the parent it was entered from
// (checked by device and inode, so a folder moved away meanwhile stops the walk instead of
// leading it elsewhere). Whether the item given may be deleted at all is the caller's call.
#include <QString>

namespace quillet::treeRemoval {

// Deletes `path` with everything inside it. The empty text on success, also when there was
// nothing; otherwise what could not be deleted and why (the rest is deleted all the same).
QString removeTree(const QString& path);

}  // namespace quillet::treeRemoval
