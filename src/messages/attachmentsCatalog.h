#pragma once
// The catalog of one attachments bundle: for every attached file and folder its name, dates,
// size, permissions, containing folder and icon, and for every file where its bytes lie in the
// bundle. It travels as text beside the bundle (the message key "encsCat") and is stored as a
// record with the type tag "attachmentsCatalog".
//
// Keys (i is an entry index, k an icon index, both plain decimal right after the key's word):
//   count                 number of entries, missing items included
//   name i                the item's name, UTF-8 bytes in Base64
//   nameEncoding i        134217984 (UTF-8)
//   created i, modified i total seconds, whole numbers
//   folderID i            entry index of the containing folder; absent at the top level
//   size i                a file's length in decimal; the empty text marks a folder
//   carbonPermissions i   a file's permission bits in octal ("644")
//   bndlbit i             "1" for a folder shown as one item (never written on this system)
//   icn_index i, icon k   the item's icon text, each distinct icon stored once
//   icon_count            number of distinct icons
//   compressed            "1" when the bundle is compressed (set by the attacher)
//   encoding i, offset i, bundle_len i   a packed file's segment (set by the attacher)
// The text is every pair as key "." value, joined by ":", in the order the keys were first set.
// A received catalog's values are checked where they are used. Of its pairs, only the keys above
// are kept, and only those of the first maxEntries entries and icons: an unpacking takes no more,
// and a peer's catalog may name any number of either, each pair costing a few hundred bytes
// for as long as the message is held.
//
// Filled once (buildFromDictionary on the sending side, unserialize on the receiving side) and
// only read afterwards, so a filled catalog may be read from a worker thread.
#include <QFileInfo>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Dictionary.h"
#include "core/Serializable.h"

namespace quillet {

class attachmentsCatalog : public Serializable {
 public:
  // The most entries (and icons) a catalog may have.
  static constexpr int64_t maxEntries = 10000;

  Dictionary catalog;  // key text to value text
  bool missingFile = false;

  // The icon text (core/iconText.h) of an item's small icon. Main thread only. The window layer
  // installs the desktop's icons; until then a plain page or folder is drawn. Returns the source
  // it replaces; an empty source brings the plain drawings back.
  using iconSource = std::function<QString(const QFileInfo& item)>;
  static iconSource setIconSource(iconSource source);

  // `items` are absolute paths in the attacher's order; `folderIDs` runs parallel to them and
  // holds the index of the folder that directly contains each item, or -1. Adds the keys of
  // every existing item and sets missingFile for an item that is gone. Main thread only (icons).
  void buildFromDictionary(const std::vector<QString>& items,
                           const std::vector<int32_t>& folderIDs);

  QString serialize() override;
  // Replaces the pairs by those of `text` that the format knows (see above); accepts every text.
  bool unserialize(const QString& text) override;
  // A catalog of what a list of the received items shows: of the first "count" entries (at most
  // maxEntries), those at the top level (no "folderID"), each with its name, its name's encoding
  // (unless UTF-8, which a missing one reads as) and its icon, under its own index; and "count". A received catalog holds far more (dates,
  // sizes, segments, every nested item) that nobody reads once the bundle is unpacked.
  std::shared_ptr<attachmentsCatalog> topLevelItems() const;
  QString type() override { return QStringLiteral("attachmentsCatalog"); }

  // The value under `key` as text; empty when missing.
  QString value(const QString& key) const;
  bool has(const QString& key) const { return catalog.HasKey(key); }

  // The entry's name as the sender had it, read in the encoding its "nameEncoding" names (UTF-8
  // when that is missing or empty); empty when the entry has no name.
  QString getFileName(const QString& index) const;

  // Gives an item the entry's modification date (Linux keeps no settable creation date, and
  // Finder flags have no place here). The path form never follows a link at the item; the
  // descriptor form is for an item the caller holds open. False when there is no usable date
  // or the file system refused it.
  bool setFileAttributes(const QString& item, const QString& index) const;
  bool setFileAttributes(int fd, const QString& index) const;
};

}  // namespace quillet
