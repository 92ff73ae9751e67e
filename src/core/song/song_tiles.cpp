/*
 * Paints a song as a column of fixed-height tiles and works out which of them lie near the view.
 * paintFirstScreen runs the whole path: content height, tile range, an image for each tile, then
 * painting, finding the ink and packing it. Sizes are in view pixels until tilePixelSize turns
 * them into device pixels. The functions share no state.
 */
#include "core/song/song_tiles.h"

#include "core/song/color.h"
#include "core/song/ink_bands.h"
#include "core/song/screen_data.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tavrine {

namespace {
// Blank rows inside one band of ink: gaps up to this are drawn rather than split (fewer
// nodes; a gap between a chord and its words is a few rows).
constexpr double kInkJoinGap = 12;
} // namespace

// The settings with the dm prefix hold the colour used when `dark` is false.
QColor songBackground(bool dark, const Settings& settings)
{
    return hex2Color(dark ? settings.backgroundColor : settings.dmBackgroundColor);
}

double songContentHeight(const PrompterSong& song)
{
    double height = song.height;
    for (const PrompterLine& line : song.lines)
        height = std::max(height, line.y + line.height);
    return height;
}

std::pair<int, int> tilesNear(double offset, double viewHeight, int tileCount)
{
    const double top = std::max(0.0, offset);
    // One extra tile height is allowed on both sides: offset 1200 and view height 800 give
    // floor(1.34) = 1 and ceil(4.91) = 5, so tiles 1 to 4. Clamping the end to at least `first`
    // makes a view past the song an empty range, not a reversed one.
    const int first = std::clamp(int(std::floor((top - kSongTileHeight) / kSongTileHeight)), 0, tileCount);
    const int last =
        std::clamp(int(std::ceil((top + viewHeight + kSongTileHeight) / kSongTileHeight)), first, tileCount);
    return {first, last};
}

QImage::Format tileImageFormat(const QColor& background)
{
    return background.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
}

QSize tilePixelSize(double width, double height, qreal pixelRatio)
{
    // Rounding up keeps a partly covered pixel: 333 at a ratio of 1.5 is 499.5 and becomes 500.
    return QSize(int(std::ceil(width * pixelRatio)), int(std::ceil(height * pixelRatio)));
}

QImage newTileImage(double width, double height, qreal pixelRatio, const QColor& background)
{
    QImage image(tilePixelSize(width, height, pixelRatio), tileImageFormat(background));
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

// Move the vector in: an image still shared with a copy detaches when filled, and the caller's own
// memory would stay untouched.
std::vector<QImage> touchedTileImages(std::vector<QImage> images, const QColor& background)
{
    for (QImage& image : images)
        image.fill(background);
    return images;
}

void paintSongTile(const PrompterSong& song, const TileConditions& conditions, QSizeF size, SongTile& tile)
{
    QPainter painter(&tile.image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const PrompterPainter prompter(&song.lines, tile.top, conditions.dark, conditions.settings);
    prompter.paint(painter, size);
    // Painting must be finished before the image is read for its ink.
    painter.end();
    const int joinRows = int(std::ceil(kInkJoinGap * tile.image.devicePixelRatio()));
    tile.ink = inkBands(tile.image, songBackground(conditions.dark, conditions.settings), joinRows);
    tile.packed = packInkBands(tile.image, tile.ink);
}

std::shared_ptr<const PaintedScreen> paintFirstScreen(const PrompterSong& song, const TileConditions& conditions)
{
    auto screen = std::make_shared<PaintedScreen>();
    screen->conditions = conditions;
    const double width = std::floor(conditions.viewSize.width());
    // A view under one pixel gives a screen without tiles, never a null pointer.
    if (width < 1 || std::floor(conditions.viewSize.height()) < 1)
        return screen;
    const double contentHeight = songContentHeight(song);
    const int count = std::max(0, int(std::ceil(contentHeight / kSongTileHeight)));
    const auto [first, last] = tilesNear(0, conditions.viewSize.height(), count);
    const QColor background = songBackground(conditions.dark, conditions.settings);
    for (int i = first; i < last; ++i) {
        SongTile tile;
        tile.top = double(i) * kSongTileHeight;
        // The last tile is cut to the content: 1300 high makes three tiles, the third 1300 - 1024
        // = 276 high.
        const double height = std::min<double>(kSongTileHeight, std::ceil(contentHeight - tile.top));
        tile.image = newTileImage(width, height, conditions.pixelRatio, background);
        paintSongTile(song, conditions, QSizeF(width, height), tile);
        screen->tiles.push_back(std::move(tile));
    }
    return screen;
}

} // namespace tavrine
