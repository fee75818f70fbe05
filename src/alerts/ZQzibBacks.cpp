/*
 * Keeps named quick-reply texts in an ordered preferences store backed by the ZibBacks file, and
 * supplies the pairs it starts with.
 */
#include "alerts/ZQzibBacks.h"

#include "alerts/orderedDefaults.h"

namespace quillet {

ZQzibBacks::ZQzibBacks(const QString& dataFolder) {
  initialize(dataFolder, QStringLiteral("ZibBacks"));
}

void ZQzibBacks::getDefaults(hash& defaults) {
  // The left text is the name and the right one the message. Their sequence here is the default
  // order, so moving a pair changes it.
  orderedDefaults::fill(defaults,
                        {
                            {"Yes", "Yes."},
                            {"No", "No."},
                            {"OK", "OK."},
                            {"Thanks", "Thanks."},
                            {"I'm Busy", "I'm busy right now. Please try again later."},
                            {"Take Message", "Please take a message for me."},
                            {"I'll Take It", "I'll take the call, please put it through."},
                            {"Hold", "Please tell them to hold."},
                        });
}

}  // namespace quillet
