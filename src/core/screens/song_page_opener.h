#pragma once

#include "core/perform/play_queue.h"

#include <QCoroTask>

namespace tavrine {

// Opens the song page on the list and entry its caller hands in; completes when the page
// closes, with the row of the song it showed last (-1 for none). The home and search screens
// open it; the Qt Quick shell implements it and tests record the calls.
class SongPageOpener {
public:
    virtual ~SongPageOpener() = default;
    virtual QCoro::Task<qint64> openSongPage(SongPageQueue queue) = 0;
};

} // namespace tavrine
