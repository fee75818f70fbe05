/*
 * Points the general preferences store at the "groups" file and adds no behaviour.
 */
#include "app/ZQgroups.h"

namespace quillet {

ZQgroups::ZQgroups(const QString& dataFolder)
    : preferences(dataFolder, nullptr, QStringLiteral("groups"), QStringLiteral("prefs"),
                  QString()) {}

}  // namespace quillet
