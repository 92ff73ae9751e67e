#pragma once

#include <QString>

namespace tavrine {

// The sort key of every title and name list: lower case with diacritics folded
// ("Émile" → "emile", "Straße" → "strasse").
QString compareSpecialKey(const QString& text);

// Orders two texts by their sort keys, code unit by code unit: <0, 0 or >0.
int compareSpecial(const QString& a, const QString& b);

} // namespace tavrine
