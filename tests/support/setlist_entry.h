#pragma once

#include "core/library/records.h"

namespace tavrine::test {

// A list entry of `type` titled `title`, as the home list and the song page hold them.
inline SetlistItem entry(const char* title, ItemType type = ItemType::song)
{
    SetlistItem item;
    item.title = QString::fromUtf8(title);
    item.type = type;
    return item;
}

} // namespace tavrine::test
