/*
 * Points the general preferences store at the "folders" file and adds no behaviour.
 */
#include "app/ZQfolders.h"

namespace quillet {

ZQfolders::ZQfolders(const QString& dataFolder)
    : preferences(dataFolder, nullptr, QStringLiteral("folders"), QStringLiteral("prefs"),
                  QString()) {}

}  // namespace quillet
