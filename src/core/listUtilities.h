#pragma once
// A list taken as a list of strings: each element in its text form (variant::toString), compared
// and searched without regard to letter case.
#include <QString>

#include "core/list.h"

namespace quillet::listUtilities {

// The elements' texts with `separator` between neighbours; a null or empty list gives "".
QString joinList(const list* items, const QString& separator);
QString joinList(const list& items, const QString& separator);

// The pieces of `text` between separators: empty pieces between separators and a leading one
// stay, a trailing one is dropped, and "" gives an empty list. `separator` must not be empty.
list splitList(const QString& text, const QString& separator);

// The index of the first element equal to `text`, or -1.
int32_t findInStringList(const QString& text, const list& items);
bool inStringList(const QString& text, const list& items);

// Removes the first element equal to `text`; true when there was one.
bool removeFromStringList(const QString& text, list& items);

// Keeps the first occurrence of every distinct text, in order, as strings.
void stringListRemoveDuplicates(list& items);

// Same length and every element of `first` found in `second`; multiplicity is not compared.
bool listsSimilar(const list& first, const list& second);

}  // namespace quillet::listUtilities
