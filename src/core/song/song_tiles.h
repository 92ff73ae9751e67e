#pragma once

#include "core/profile/settings.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <memory>
#include <utility>
#include <vector>

namespace tavrine {

class PrompterSong;

// A song is shown as tiles: images the width of the view and kSongTileHeight high, painted
// once and then only moved. These are the rules both the song view and whoever paints a song
// ahead follow, so that a tile painted ahead is the very tile the view would paint.
constexpr int kSongTileHeight = 512;

// What a song's tiles are painted for: a tile is shown only where all of it is as it was.
struct TileConditions {
    QSizeF viewSize;
    qreal pixelRatio = 1;
    bool dark = true;
    Settings settings;
    bool operator==(const TileConditions&) const = default;
};

// One painted tile: its top in the song, what of it is not plain background (`ink`, in the
// tile's pixels), the only part drawn, and that ink packed (see packInkBands).
struct SongTile {
    // The memory the tile was painted in, the width of the view: once painted it holds
    // `packed`, no longer the picture. Kept to paint another tile into when this one goes.
    QImage image;
    double top = 0;
    std::vector<QRect> ink;
    // The bands of `ink`, in order, one under the other from the top left.
    QImage packed;
};

// The tiles of a song's first screen (the song at its top), painted ahead under `conditions`.
struct PaintedScreen {
    TileConditions conditions;
    std::vector<SongTile> tiles;
};

// The song's background for a theme.
QColor songBackground(bool dark, const Settings& settings);
// How far down the song's content reaches (its height, or a line's bottom below it).
double songContentHeight(const PrompterSong& song);
// The first and one past the last tile within a tile's height of a view of `viewHeight` at
// `offset`, of `tileCount` tiles (a negative offset counts as the top).
std::pair<int, int> tilesNear(double offset, double viewHeight, int tileCount);
// The format of a tile's image: opaque on an opaque background.
QImage::Format tileImageFormat(const QColor& background);
// The size in device pixels of a tile `width` × `height` view pixels.
QSize tilePixelSize(double width, double height, qreal pixelRatio);
// An image for a tile `width` × `height` view pixels: opaque on an opaque background (a
// renderer then draws it without blending and skips what lies under it).
QImage newTileImage(double width, double height, qreal pixelRatio, const QColor& background);
// Writes every pixel of `images` once (with the background): memory the process has not touched
// yet costs a page fault per page when it is first painted, more than the painting itself, so
// images meant to be painted into on a key press are touched this way ahead of time, on a
// worker thread. The images are made (newTileImage) on the thread that paints into them and
// only touched on the worker: memory the allocator gave a worker's own arena would go back
// there when the tile is let go of, and two arenas keep more memory between them than one.
std::vector<QImage> touchedTileImages(std::vector<QImage> images, const QColor& background);
// Paints the `size` (view pixels) of the song from `tile.top` down into `tile.image` (made
// with newTileImage for that size), finds its ink and packs it.
void paintSongTile(const PrompterSong& song, const TileConditions& conditions, QSizeF size, SongTile& tile);
// The tiles of the song's first screen under `conditions`.
std::shared_ptr<const PaintedScreen> paintFirstScreen(const PrompterSong& song, const TileConditions& conditions);

} // namespace tavrine
