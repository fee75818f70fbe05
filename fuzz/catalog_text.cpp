// An attachments catalog as it arrives with a message (the "encsCat" text): any text. Reading it
// must not fail, its text form must be stable once read, and what the detacher asks of each
// entry (name, date) must be answered safely for whatever index a peer wrote.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "fuzzSupport.h"
#include "messages/attachmentsCatalog.h"

using namespace quillet;

namespace {

// A file of no name whose dates the catalog may set: no file on disk is touched.
int scratchFile = -1;

// The entry index a key names: what follows the key's word.
QString indexOf(const QString& key) {
  qsizetype i = 0;
  while (i < key.size() && key[i].isLetter()) ++i;
  return key.mid(i);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzSupport::install();
  scratchFile = memfd_create("catalog_text", MFD_CLOEXEC);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  attachmentsCatalog catalog;
  FUZZ_CHECK(catalog.unserialize(text));
  const QString once = catalog.serialize();
  FUZZ_CHECK(once.size() <= text.size() + 2 * catalog.catalog.Count());

  attachmentsCatalog reread;
  FUZZ_CHECK(reread.unserialize(once));
  FUZZ_CHECK(reread.catalog.Count() == catalog.catalog.Count());
  FUZZ_CHECK(reread.serialize() == once);

  for (qsizetype i = 0; i < catalog.catalog.Count() && i < 256; ++i) {
    const QString& key = catalog.catalog.Key(i);
    FUZZ_CHECK(catalog.has(key));
    FUZZ_CHECK(reread.value(key) == catalog.value(key));
    const QString index = indexOf(key);
    catalog.getFileName(index);
    if (scratchFile >= 0) catalog.setFileAttributes(scratchFile, index);
  }
  return 0;
}
