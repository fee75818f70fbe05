#pragma once
// The picture store of message icons: each distinct icon text is decoded once into a picture of
// one list that lives for the whole run, and envelopes refer to their sender's icon by its index
// in that list. Indexes are valid only during the run that made them; stored texts carry the
// icon text itself. Entries are never removed.
#include <QString>
#include <cstdint>
#include <vector>

#include "core/iconText.h"

namespace quillet::XJmessengerStuff {

// The index in XJMpictureList of the picture of `iconText`; the same picture, and index, for
// every text that decodes to the same pixels.
int32_t XJMpictureStore(const QString& iconText);

// The pictures, in the order they were first stored.
const std::vector<iconText::pixels>& XJMpictureList();

}  // namespace quillet::XJmessengerStuff
