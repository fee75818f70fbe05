#include "messages/XJmessengerStuff.h"

#include <QHash>

namespace quillet::XJmessengerStuff {

namespace {

struct pictureStore {
  std::vector<iconText::pixels> pictureList;
  QHash<QString, int32_t> pictureStorage;  // normalised icon text -> index in pictureList
};

pictureStore& store() {
  static pictureStore theStore;
  return theStore;
}

}  // namespace

int32_t XJMpictureStore(const QString& text) {
  // Keyed by the text the pixels encode back to, so that the key is never longer than an icon
  // text, whatever a peer sent, and spellings of one picture share it.
  const iconText::pixels picture = iconText::decode(text);
  const QString key = iconText::encode(picture);
  pictureStore& s = store();
  if (auto found = s.pictureStorage.constFind(key); found != s.pictureStorage.cend()) return *found;
  s.pictureList.push_back(picture);
  const auto index = static_cast<int32_t>(s.pictureList.size() - 1);
  s.pictureStorage.insert(key, index);
  return index;
}

const std::vector<iconText::pixels>& XJMpictureList() { return store().pictureList; }

}  // namespace quillet::XJmessengerStuff
