#pragma once
// A text of any length read from its start a piece at a time, so that whoever hands it on (to a
// file, a store, a view) never holds it whole. A piece never ends between the two halves of a
// character or between a CR and the LF after it, so that each piece converts (to UTF-8, CR LF to
// one break, the stores' escaping) exactly as the whole text would.
//
// A source that cannot read part of its text (a file cut short or unreadable) gives what it can
// and says what it lost in failure(); it never passes a shortened text off as whole.
// Event-loop thread only, unless a source says otherwise.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace quillet {

class textSource {
 public:
  virtual ~textSource() = default;

  // The characters of the whole text (UTF-16 units), read or not.
  virtual qsizetype size() const = 0;
  // The next piece, at most `most` characters (at least 2 are asked); the empty text once all
  // was read, or when reading stopped on a failure.
  virtual QString next(qsizetype most) = 0;
  // What went wrong, when part of the text could not be read; empty while it reads whole.
  virtual QString failure() const { return QString(); }
  // An independent reader of what this one has not read yet (this one reads on unchanged): for
  // a copy of a text that is still on its way somewhere.
  virtual std::unique_ptr<textSource> rest() const = 0;
  // The bytes that what is not read yet takes as UTF-8 (utf8Length of its pieces), when the
  // source knows it without reading; -1 when it does not. Nothing more is read once a source has
  // failed, so its count of what is left is then 0.
  virtual qint64 utf8Size() const { return -1; }

  // The piece of `text` from `from` on, at most `most` characters, ending where a piece may.
  static qsizetype pieceEnd(QStringView text, qsizetype from, qsizetype most);
  // The bytes `text` takes as UTF-8, counted without converting it (each half of a pair of
  // surrogates two): what a text kept in a file takes there.
  static qint64 utf8Length(QStringView text);
};

// A text already in memory (shared, not copied).
class stringSource : public textSource {
 public:
  explicit stringSource(QString text, qsizetype from = 0)
      : text(std::move(text)), from(from), at(from) {}
  qsizetype size() const override { return text.size() - from; }
  QString next(qsizetype most) override;
  std::unique_ptr<textSource> rest() const override;
  qint64 utf8Size() const override { return utf8Length(QStringView(text).mid(at)); }

 private:
  QString text;
  qsizetype from;
  qsizetype at;
};

// Several texts one after another. A source that fails is followed by the next all the same;
// failure() then names what was lost.
class joinedSource : public textSource {
 public:
  joinedSource() = default;
  explicit joinedSource(std::vector<std::unique_ptr<textSource>> parts);
  void add(std::unique_ptr<textSource> part);
  void add(QString text);
  qsizetype size() const override;
  QString next(qsizetype most) override;
  QString failure() const override;
  std::unique_ptr<textSource> rest() const override;
  // Known when every part not read yet knows its own.
  qint64 utf8Size() const override;

 private:
  std::vector<std::unique_ptr<textSource>> parts;
  size_t current = 0;
  // A CR that ended one part, held until the next shows whether an LF follows it.
  QString heldCR;
};

}  // namespace quillet
