#pragma once
// The files and folders attached to the message being composed, and their packing into one
// bundle file with its catalog.
//
// An attached folder is walked at once: everything inside it becomes an item of its own,
// marked with the index of the folder that holds it, so that the receiver can rebuild the
// tree. Names beginning with "." are invisible: they travel but are not counted. Symbolic
// links inside a folder, and anything that is neither a file nor a folder, are left out (a
// link could lead anywhere, even back up the tree); a link chosen by the user is attached as
// what it points to.
//
// The bundle format limits what can be attached: a file of 2 GiB or more, an item that would
// take the files past 2 GiB - 1 bytes in all, or past 10,000 items, is refused with an alert.
//
// The attacher lives on the main thread; bundleAttachments reads the files in blocks (never a
// whole file at once) and may be handed to a worker once the catalog is made, as long as the
// progress objects it reports to are then thread-safe.
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/XJtransferProgress.h"
#include "messages/XJmessage.h"
#include "messages/attacherMenu.h"
#include "messages/attacherProgressClient.h"
#include "messages/attachmentStream.h"
#include "messages/attachmentsCatalog.h"

namespace quillet {

class XJattacher {
 public:
  static constexpr int64_t maxItems = 10000;
  // The most files whose bytes one compression decision samples one by one.
  static constexpr int64_t maxSampledFiles = 256;

  explicit XJattacher(attacherProgressClient* progress = nullptr, attacherMenu* button = nullptr);
  XJattacher(const XJattacher&) = delete;
  XJattacher& operator=(const XJattacher&) = delete;

  // Absolute paths of every item in the order of adding, a folder's contents right after it.
  std::vector<QString> attachments;
  XJtransferProgress* transferProgress = nullptr;  // not owned; may be null
  QString progressID;                              // the bundle's key in transferProgress
  attacherMenu* myButton = nullptr;                // not owned; may be null
  int32_t trueCount = 0;

  // Adds a file or folder not yet added (by absolute path); false, after an alert, when the
  // bundle limits refuse it, and false (logged) for an item that is missing or of another kind.
  bool add(const QString& item);
  void clear();
  int32_t getCount() const { return trueCount; }
  // Names of the top-level items that exist, joined by `separator`.
  QString getText(const QString& separator) const;
  // Paths of all items that are gone, separated by CR; empty when all exist.
  QString getMissingAttachmentPaths() const;
  // Paths of all top-level items, separated by CR.
  QString buildString() const;
  // Appends a separator and one item per top-level item (its name, or its path with
  // `showPaths`), enabled while it exists. Nothing when nothing is attached.
  void buildMenu(bool showPaths);
  // Per item: -1 at the top level, else the index of the folder that holds it.
  const std::vector<int32_t>& folderIDs() const { return attachmentFolderIDs; }

  // Packs every item into a new bundle file in `folder`, compressed when `useCompression` and
  // worth it. `encoding` is what the receivers would like; this system always sends files as
  // they are ("none"). Nothing when nothing is attached, when an item has gone missing (with
  // the alert "A file was unable to be found during the attachment process!") or when the
  // bundle cannot be written (with an alert; no partial bundle is left). The bundle is named by
  // the process's identifier generator (attachmentsStuff::XJNmakeAttachmentsFile).
  std::shared_ptr<XJattachments> bundleAttachments(const QString& folder, bool useCompression,
                                                   const QString& encoding);

 protected:
  std::shared_ptr<attachmentsCatalog> makeAttachmentsCatalog();
  // Compression pays when the files not compressed already pass 250,000 bytes and outweigh
  // half of those that are. A file counts as compressed when its name says so, or when a sample
  // of its bytes deflates too little (compressionProbe). Past maxSampledFiles files the small
  // ones are judged by a spread of samples, so that deciding stays cheap.
  bool shouldCompress() const;
  std::shared_ptr<XJattachments> writeAttachmentsToBundle(
      const QString& file, const std::shared_ptr<attachmentsCatalog>& catalog, const QString& mode,
      bool compressed);
  // Appends one file to the stream; `length` gets the bytes written and `mode` the encoding.
  void encodeFile(const QString& file, attachmentStream& stream, int64_t& length, QString& mode);

  QHash<QString, int> attachedPaths;
  std::vector<int32_t> attachmentFolderIDs;
  attacherProgressClient* progress = nullptr;  // not owned; may be null

 private:
  // Appends `item` and, for a folder, its contents; the count it adds. Stops with `refusal`
  // set when a limit is met.
  int32_t addItem(const QString& path, bool isFolder, int64_t size, int32_t folderID,
                  QString& refusal);
  int32_t addFolderCarbon(const QString& folder, int32_t folderID, QString& refusal);

  int64_t totalBytes = 0;  // the files' lengths when they were added
  QString addingName;      // the name of the item add() is adding, for its alerts
};

}  // namespace quillet
