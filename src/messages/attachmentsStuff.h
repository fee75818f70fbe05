#pragma once
// Turning a received bundle back into files and folders, and the small file operations that
// packing and unpacking share.
//
// Bundles live in the node's attachments folder under names of decimal digits; a received
// bundle is unpacked into its sibling folder of the same name followed by "f". Every name in
// a catalog comes from a peer, so unpacking treats the catalog as hostile:
//   - a name becomes a path only as one checked component (core/pathStuff.h);
//   - items are made exclusively inside the target folder, relative to open folder
//     descriptors, never through a symbolic link and never over an existing item;
//   - "folderID" must name an earlier entry that this run made as a folder, and folders nest at
//     most maxNesting deep;
//   - at most 10,000 entries and no more than the catalog has names; no more bytes written
//     than its "size" values add up to; segments must follow each other without overlapping;
//   - files are made 0644 and folders 0755; dates are given once the bytes are in;
//   - no file is written that would leave the disk less than minFreeBytes free.
// Any entry that cannot be made sets the error flag; the user then sees one caution alert.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "messages/attachmentStream.h"
#include "messages/attachmentsCatalog.h"
#include "messages/fileDescriptor.h"

namespace quillet::attachmentsStuff {

// Bytes moved per read and write while copying; memory use stays at one such buffer.
inline constexpr int64_t copyChunk = 256 * 1024;
// The most entries a received catalog may have.
inline constexpr int64_t maxEntries = attachmentsCatalog::maxEntries;
// Problems of one run that are logged one by one; the rest are counted.
inline constexpr int maxLoggedProblems = 20;
// The deepest a received folder may lie: a top-level folder is at depth 1. Every folder that is
// entered costs a step of each lookup below it, so the depth must be bounded for unpacking to
// stay linear in the items.
inline constexpr int32_t maxNesting = 64;
// A received bundle, and the items unpacked from one, may not leave the disk with less free.
inline constexpr int64_t minFreeBytes = int64_t{256} * 1024 * 1024;

// Free bytes of the file system holding `folder` for an ordinary writer; -1 when unknown.
int64_t freeBytesOf(const QString& folder);
using freeSpaceProbe = std::function<int64_t(const QString& folder)>;
// Whether writing `length` more bytes into `folder` leaves at least minFreeBytes free, as
// `freeBytes` tells.
bool leavesRoomFor(const freeSpaceProbe& freeBytes, const QString& folder, int64_t length);

// Called after each chunk with the bytes it moved.
using progressSink = std::function<void(int64_t bytes)>;

// Copies up to `count` bytes from a file into a bundle stream; the bytes actually copied,
// fewer when the file ends early or a write fails (target.failed() tells).
int64_t copyStreamData(const fileDescriptor& source, attachmentStream& target, int64_t count,
                       const progressSink& sent = {});
// Copies up to `count` bytes from a bundle stream into a file; the bytes actually copied,
// fewer when the stream ends early or fails, or the file cannot be written.
int64_t copyStreamData(attachmentStream& source, const fileDescriptor& target, int64_t count);

// One log line of a run, for the main thread to write.
struct logEntry {
  int level = 3;
  QString category;
  QString text;
};

// What one unpacking did: whether anything failed, and what to log.
struct detachResult {
  bool error = false;
  bool stopped = false;  // it was asked to stop before it was through
  std::vector<logEntry> log;
  int64_t itemsMade = 0;
  int64_t bytesWritten = 0;
};

// Decodes one file in MacBinary form, `count` bytes from the current position of `source`,
// into a new file `name` inside the open folder `folder`: its data fork alone. At most
// `allowance` bytes are written. On failure nothing is left and `result` gets the error flag
// and the log line "Unable to decode to <name> (err=<code>)". The bytes written, or -1.
int64_t decodeMacBinaryFile(const fileDescriptor& folder, const QString& name,
                            attachmentStream& source, int64_t count, int64_t allowance,
                            detachResult& result);

// What an unpacking is told from outside.
struct detachControl {
  // Where it learns how much room the disk has left.
  freeSpaceProbe freeBytes = freeBytesOf;
  // Asked between items and between chunks, from the unpacking's own thread; true stops it.
  // None: it runs to the end.
  std::function<bool()> stopRequested;
};

// Unpacks `bundle` into `target` as `catalog` describes, touching nothing but the result.
// Safe to run on a worker thread; the catalog must not change meanwhile.
detachResult unpackBundle(const attachmentsCatalog& catalog, const QString& bundle,
                          const QString& target, const detachControl& control = {});
// Writes a run's log lines and, when it failed anywhere, shows the caution alert "There may
// have been an error extracting one or more attachments.". A stopped run shows nothing: it was
// stopped because the program is ending. Main thread.
void reportDetachResult(const detachResult& result);
// Both of the above, on the main thread.
void detachFilesFromBundle(const attachmentsCatalog& catalog, const QString& bundle,
                           const QString& target);

// The folder a bundle is unpacked into: its sibling named the bundle's name followed by "f".
QString getAttachmentFolderFromBundle(const QString& bundle);

// A path in `folder` for a new bundle, named by the process's identifier generator
// (messageIds(): digits, never below the last one given) and bumped while an item or an
// unpacked folder there has that name; the folder is made (0700) when missing. The file is not
// made: whoever writes the bundle creates it exclusively. Empty for an empty `folder` or one
// that cannot be made.
QString XJNmakeAttachmentsFile(const QString& folder);

// The fewest bytes a bundle file must hold for what `catalog` places in it: a plain bundle ends
// no earlier than the last of its items' segments ("offset" plus "bundle_len"); a compressed one
// holds at least a byte for every leastCompressionRatio bytes of that content (no zlib stream
// does better than about 1,032 to 1). 0 when the catalog places nothing in the bundle. Reads the
// catalog only: a bundle cut short or left empty is told without inflating anything.
inline constexpr int64_t leastCompressionRatio = 2048;
int64_t leastBundleLength(const attachmentsCatalog& catalog);

// How a bundle is given to one more holder (shareBundle); tests replace the parts.
struct bundleSharing {
  bool mayLink = true;                     // false: always a copy
  freeSpaceProbe freeBytes = freeBytesOf;  // the room a copy needs
};
// A bundle of its own, in `folder`, for one more holder of the bundle file `bundle`, so that
// deleting either name leaves the other whole: a hard link to it under a fresh name
// (XJNmakeAttachmentsFile), or where no link can be made a copy, made only when the disk keeps
// minFreeBytes free after it. Either is created exclusively, never through a symbolic link, and
// `bundle` must be a regular file. The new path; empty with the reason in `why`, leaving nothing
// behind, when neither could be made.
QString shareBundle(const QString& bundle, const QString& folder, QString& why,
                    const bundleSharing& how = {});

// The caution and note alerts of the attachment code go through one hook, which the window
// layer sets to its standard alert; without one the alert is logged. Main thread only.
using alertHook = std::function<void(int32_t type, const QString& message)>;
alertHook setAlertHook(alertHook hook);
void showAlert(int32_t type, const QString& message);
inline constexpr int32_t cautionAlert = 2;

}  // namespace quillet::attachmentsStuff
