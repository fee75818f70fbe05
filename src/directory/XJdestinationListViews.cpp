// Views of the destination list that change nothing: public copies without the private data
// keys, and what a peer in the server role asks about its own clients.
#include "core/betaStuff.h"
#include "directory/XJdestinationList.h"
#include "directory/destinationStuff.h"

namespace quillet {

using betaStuff::guarded;

namespace {

// Heard from directly and not a server itself.
bool isClient(const XJdestination& dest) {
  return dest.lastTimeSeenByMe != 0 &&
         !destinationStuff::XJNhasNodeFlag(dest.flags, QStringLiteral("s"));
}

}  // namespace

std::shared_ptr<XJdestination> XJdestinationList::publicCopy(const XJdestination& record) {
  auto copy = std::make_shared<XJdestination>(record);
  for (const QString& key : privateKeys) copy->removeData(key);
  return copy;
}

std::shared_ptr<XJdestination> XJdestinationList::getPublicDest(const QString& name) {
  auto dest = getDestination(name);
  return dest ? publicCopy(*dest) : nullptr;
}

void XJdestinationList::addPrivateKey(const QString& key) { privateKeys << key; }

std::unique_ptr<aHash> XJdestinationList::getPublicList() {
  auto result = std::make_unique<aHash>();
  guarded([&] {
    for (int32_t i = 0; i < len(); ++i)
      if (auto dest = nthValue(i).as<XJdestination>()) result->set(nthKey(i), publicCopy(*dest));
  });
  return result;
}

bool XJdestinationList::isMyClient(const QString& name) {
  auto dest = getDestination(name);
  return dest && isClient(*dest);
}

std::unique_ptr<aHash> XJdestinationList::getMyClientsDestHash() {
  auto result = std::make_unique<aHash>();
  guarded([&] {
    for (int32_t i = 0; i < len(); ++i) {
      auto dest = nthValue(i).as<XJdestination>();
      if (dest && isClient(*dest)) result->set(nthKey(i), dest);
    }
  });
  return result;
}

bool XJdestinationList::noServerOnList() {
  return guarded(betaStuff::failWith(true), [&] {
    for (int32_t i = 0; i < len(); ++i) {
      auto dest = nthValue(i).as<XJdestination>();
      if (dest && destinationStuff::XJNhasNodeFlag(dest->flags, QStringLiteral("s"))) return false;
    }
    return true;
  });
}

}  // namespace quillet
