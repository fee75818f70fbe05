/*
 * One table pairs each record tag with a function that makes that record: the constructor walks it
 * to register the factory, and the lookup walks it to build a record. A new kind therefore needs
 * one row there.
 */
#include "app/myFactory.h"

#include <functional>
#include <utility>

#include "alerts/alertWinState.h"
#include "core/SerializableStuff.h"
#include "core/TextAttributes.h"
#include "core/notifyParams.h"
#include "core/startupItemsState.h"
#include "mainwindow/pellomWinState.h"
#include "widgets/windowState.h"

namespace quillet {

namespace {

using maker = std::shared_ptr<Serializable> (*)();

template <class Record>
std::shared_ptr<Serializable> make() {
  return std::make_shared<Record>();
}

// In the order in which tags are tested and registered.
const std::pair<const char*, maker> kinds[] = {
    {"notifyParams", make<notifyParams>},   {"TextAttributes", make<TextAttributes>},
    {"windowState", make<windowState>},     {"zqWinState", make<pellomWinState>},
    {"alertWinState", make<alertWinState>}, {"stus", make<startupItemsState>},
};

}  // namespace

myFactory::myFactory() {
  // The registry receives this object's own address, so the factory has to stay where it is while
  // lookups go on.
  for (const auto& [tag, make] : kinds)
    SerializableStuff::RegisterSerializableFactory(QString::fromLatin1(tag), this);
}

std::shared_ptr<Serializable> myFactory::serializableFactoryNew(const QString& tag) {
  // "ZQWINSTATE" gives a pellomWinState, while "stu" equals no whole name and ends in null.
  for (const auto& [name, make] : kinds)
    if (tag.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return make();
  return nullptr;
}

}  // namespace quillet
