#pragma once
// Fills a data folder with a large archive for the lab test and the benchmark, writing the
// message and envelope stores directly through their store classes (no peer, no messenger):
// `count` received transcripts of 0.3 to 4 KB of plain words, spread in turn over the user
// folders "Folder 01" to "Folder NN" and the Trash, one a second back from `newest`, newest first.
// The same arguments always make the same stores.
//
// One transcript can hold a text no other holds: the one a search that starts in "In" reaches
// last (the oldest of the last user folder in the folder menu's order), so a search for it walks
// every stored transcript. The words of the others are lower-case letters only.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace quillet {

class archiveSeeder {
 public:
  struct outcome {
    QString error;   // empty on success
    QString lastID;  // the transcript the walk reaches last
    QString lastFolder;
    int64_t bytes = 0;  // the message texts' bytes
  };

  archiveSeeder(const QString& dataFolder, int32_t count, int32_t userFolders, double newest)
      : data(dataFolder), count(count), userFolders(userFolders), newest(newest) {}

  // Writes the stores and the folder list; `needle`, when not empty, goes into the last
  // transcript's text, at the end of a line of 5,000 characters without a blank. `writers` threads
  // write at once, each through stores of its own over the same folders, all opened before any of
  // them writes (a store that opens its folder removes the temporaries it finds there, which would
  // be another writer's files in flight).
  outcome seed(const QString& needle, int32_t writers = 1);

  // Writes one transcript of about `megabytes` MB of text in "In", as an archive of a long
  // conversation leaves it, a piece at a time (it is never whole in memory); `needle` stands once
  // in its first megabyte and once in its last. Its id is `id`; `savedDigest` gets the SHA-256
  // (hex) of the text as Save As writes it, a line feed for each break. An error text, empty on
  // success.
  QString seedLong(const QString& id, int32_t megabytes, const QString& needle,
                   QByteArray* savedDigest = nullptr);

  // The name of user folder `k` (1 based).
  static QString folderName(int32_t k);

 private:
  struct transcript;
  // Makes and stores transcript `i`; an error text, empty on success.
  QString write(int32_t i, const std::vector<int32_t>& bucketFolder, int32_t last,
                const QString& needle, transcript& stores, int64_t& bytes);

  QString data;
  int32_t count;
  int32_t userFolders;
  double newest;
};

}  // namespace quillet
