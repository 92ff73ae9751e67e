#include "ui/items/song_view.h"

#include "core/perform/song_page_logic.h"
#include "core/song/color.h"
#include "core/song/ink_bands.h"
#include "core/song/screen_data.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGSimpleRectNode>
#include <QSGImageNode>
#include <QSGTransformNode>
#include <algorithm>
#include <cmath>
#include <memory>

namespace tavrine {

namespace {
// Material grey (500) for the waiting text.
constexpr unsigned kWaitingGrey = 0xFF9E9E9Eu;
// Blank rows inside one band of ink of the waiting image.
constexpr int kWaitingJoinRows = 12;
// An uploaded tile: it owns the tile's texture and holds an image node for each band of ink,
// all drawing from that texture. The texture is released with them.
//
// This node and the view's containers are transform nodes with the identity matrix, not plain
// nodes: Qt Quick's software renderer places a subtree added after the first frame by the
// state it remembers of the subtree's parent, and it remembers it only for transform, clip
// and opacity nodes. Under a plain node a new song's tiles were drawn as if the view sat at
// the window's top-left corner.
class TileNode final : public QSGTransformNode {
public:
    explicit TileNode(QSGTexture* texture) : m_texture(texture) {}
    QSGTexture* texture() const { return m_texture.get(); }

private:
    std::unique_ptr<QSGTexture> m_texture;
};
} // namespace

SongView::SongView(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    setClip(true);
    m_holdTimer = new QTimer(this);
    m_holdTimer->setSingleShot(true);
    m_holdTimer->setInterval(kHoldMs);
    connect(m_holdTimer, &QTimer::timeout, this, &SongView::endHold);
}

SongView::~SongView() = default;

void SongView::setSong(std::shared_ptr<const PrompterSong> song)
{
    const bool wasWaiting = isWaiting();
    m_song = std::move(song);
    invalidate();
    if (wasWaiting != isWaiting())
        Q_EMIT waitingChanged();
}

void SongView::clearSong() { setSong(nullptr); }

void SongView::setSettings(const Settings& settings)
{
    m_settings = settings;
    invalidate();
}

void SongView::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    invalidate();
    Q_EMIT darkChanged();
}

void SongView::setScrollOffset(double offset)
{
    if (offset == m_scrollOffset)
        return;
    const bool moves = pixelOffset(offset) != pixelOffset(m_scrollOffset);
    m_scrollOffset = offset;
    // Moves the tiles; paints only a tile coming near the view for the first time, and lets go
    // of one left behind as soon as it is (its image is then a spare by the time a tile
    // further down needs one). A slow scroll that stays on the same device pixel asks for no
    // frame at all.
    if (tilesMissing() || tilesBehind())
        polish();
    if (moves)
        update();
    Q_EMIT scrollOffsetChanged();
}

QObject* SongView::engineObject() const { return m_engine.data(); }

void SongView::setEngineObject(QObject* engine) { setEngine(qobject_cast<SongPageManager*>(engine)); }

void SongView::setEngine(SongPageManager* engine)
{
    if (m_engine == engine)
        return;
    for (const auto& connection : m_engineConnections)
        disconnect(connection);
    m_engineConnections.clear();
    m_engine = engine;
    if (engine) {
        m_engineConnections.push_back(
            connect(engine, &SongPageManager::songLoadedChanged, this, &SongView::followEngine));
        m_engineConnections.push_back(
            connect(engine, &SongPageManager::scrollOffsetChanged, this, &SongView::followOffset));
        // A song edited beside the program is drawn anew where it stands.
        m_engineConnections.push_back(connect(engine, &SongPageManager::songRemade, this, &SongView::followEngine));
        engine->setViewSize(size());
        engine->setPixelRatio(pixelRatio());
        followEngine();
    }
    Q_EMIT engineChanged();
}

void SongView::followEngine()
{
    if (!m_engine)
        return;
    if (!m_engine->songLoaded() && m_song) {
        // The song on screen stays, where it is, while the next one is made.
        if (!m_holding) {
            m_holding = true;
            m_holdTimer->start();
        }
        return;
    }
    m_holding = false;
    m_holdTimer->stop();
    m_settings = m_engine->settings();
    if (m_engine->songLoaded())
        setSong(std::make_shared<PrompterSong>(m_engine->song()));
    else
        clearSong();
    setScrollOffset(m_engine->scrollOffset());
}

void SongView::followOffset()
{
    if (m_engine && !m_holding)
        setScrollOffset(m_engine->scrollOffset());
}

void SongView::endHold()
{
    if (!m_holding)
        return;
    // The load takes longer (a picture, a host to wait for): say so instead.
    m_holding = false;
    if (m_engine && !m_engine->songLoaded()) {
        m_settings = m_engine->settings();
        clearSong();
        setScrollOffset(m_engine->scrollOffset());
    }
}

void SongView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        if (m_engine)
            m_engine->setViewSize(newGeometry.size());
        invalidate();
    }
}

void SongView::invalidate()
{
    m_dirty = true;
    polish();
    update();
}

void SongView::updatePolish() { ensureTiles(); }

void SongView::ensureTiles()
{
    // Neighbours are painted ahead for the screen the view is on now.
    if (m_engine)
        m_engine->setPixelRatio(pixelRatio());
    if (m_dirty) {
        m_dirty = false;
        // The scene graph still shows these until the next frame drops their nodes; then
        // a few become spares.
        for (Tile& tile : m_tiles) {
            if (!tile.image.isNull())
                m_images.retire(std::move(tile.image));
        }
        m_tiles.clear();
        ++m_generation;
        if (std::floor(width()) < 1 || std::floor(height()) < 1)
            return;
        if (!m_song) {
            paintWaiting();
            return;
        }
        m_contentHeight = songContentHeight(*m_song);
        const int count = int(std::ceil(m_contentHeight / kTileHeight));
        m_tiles.resize(size_t(std::max(0, count)));
        for (size_t i = 0; i < m_tiles.size(); ++i)
            m_tiles[i].top = double(i) * kTileHeight;
        takePaintedScreen();
    }
    if (!m_song)
        return;
    const int imagesMadeBefore = m_images.made();
    const bool paintingPutOff = m_tilesPutOff;
    const auto [first, last] = neededTiles();
    const auto paint = [this](Tile& tile) {
        paintTile(tile, std::min<double>(kTileHeight, std::ceil(m_contentHeight - tile.top)));
    };
    // The tiles on screen are painted at once. The ones only near it are painted ahead of a
    // scroll, but not in a frame that paints tiles on screen (a song change, a jump): that
    // frame waits for no tile it does not show, and the next one paints them.
    bool paintedOnScreen = false;
    for (int i = first; i < last; ++i) {
        if (onScreen(i) && m_tiles[size_t(i)].image.isNull()) {
            paint(m_tiles[size_t(i)]);
            paintedOnScreen = true;
        }
    }
    bool putOff = false;
    for (int i = first; i < last; ++i) {
        if (!m_tiles[size_t(i)].image.isNull())
            continue;
        if (paintedOnScreen)
            putOff = true;
        else
            paint(m_tiles[size_t(i)]);
    }
    // Asked for after this frame: a polish asked for now would run in this one.
    m_tilesPutOff = putOff;
    if (putOff)
        QMetaObject::invokeMethod(this, &QQuickItem::polish, Qt::QueuedConnection);
    dropTilesBehind();
    // The tiles on screen are let go of only after the next song's are painted, so a song
    // change needs a screen's worth of spares besides them.
    const auto warm = [this](int count) { m_images.warm(count, std::floor(width()), pixelRatio(), backgroundColor()); };
    if (m_images.made() != imagesMadeBefore)
        warm(last - first);
    else if (paintingPutOff && m_images.spares() < last - first)
        warm(last - first - m_images.spares()); // the tiles put off took some
}

int SongView::firstKeptTile() const
{
    // A tile more than one tile above the ones the view needs is let go of (its image becomes
    // a spare once the scene graph drops its node): a long song then holds a few screens of
    // images, not all of it, and autoscroll paints each new tile into the image of one it
    // left behind. Scrolling back up paints those tiles again.
    return std::max(0, neededTiles().first - 1);
}

bool SongView::tilesBehind() const
{
    const int kept = m_dirty || !m_song ? 0 : firstKeptTile();
    return std::any_of(m_tiles.cbegin(), m_tiles.cbegin() + kept, [](const Tile& tile) { return !tile.image.isNull(); });
}

void SongView::dropTilesBehind()
{
    const int kept = firstKeptTile();
    for (int i = 0; i < kept; ++i) {
        Tile& tile = m_tiles[size_t(i)];
        if (tile.image.isNull())
            continue;
        m_images.retire(std::move(tile.image));
        tile.image = QImage();
        tile.ink.clear();
        tile.packed = QImage();
    }
}

void SongView::takePaintedScreen()
{
    const PaintedScreen* screen = m_song->firstScreen.get();
    if (!screen || screen->conditions != tileConditions())
        return;
    for (const SongTile& painted : screen->tiles) {
        const auto index = size_t(std::lround(painted.top / kTileHeight));
        if (index >= m_tiles.size() || m_tiles[index].top != painted.top)
            continue;
        static_cast<SongTile&>(m_tiles[index]) = painted;
        ++m_tilesTakenPainted;
    }
}

TileConditions SongView::tileConditions() const
{
    return TileConditions{size(), pixelRatio(), m_dark, m_settings};
}

qreal SongView::pixelRatio() const
{
    return window() ? window()->effectiveDevicePixelRatio() : 1.0;
}

std::vector<const uchar*> SongView::tileMemory() const
{
    std::vector<const uchar*> memory;
    for (const Tile& tile : m_tiles) {
        if (!tile.image.isNull())
            memory.push_back(tile.image.constBits());
    }
    return memory;
}

int SongView::tileCount() const
{
    return int(std::count_if(m_tiles.cbegin(), m_tiles.cend(), [](const Tile& tile) { return !tile.image.isNull(); }));
}

std::pair<int, int> SongView::neededTiles() const
{
    // A hidden song (negative offset) is about to show from its top.
    return tilesNear(m_scrollOffset, height(), int(m_tiles.size()));
}

bool SongView::onScreen(int index) const
{
    // A hidden song (negative offset) is about to show from its top.
    const double top = std::max(0.0, m_scrollOffset);
    const double tileTop = m_tiles[size_t(index)].top;
    return tileTop < top + height() && tileTop + kTileHeight > top;
}

bool SongView::tilesMissing() const
{
    if (m_dirty)
        return true;
    if (!m_song)
        return false;
    const auto [first, last] = neededTiles();
    for (int i = first; i < last; ++i) {
        if (m_tiles[size_t(i)].image.isNull())
            return true;
    }
    return false;
}

QColor SongView::backgroundColor() const
{
    return songBackground(m_dark, m_settings);
}

double SongView::pixelOffset(double offset) const
{
    if (offset < 0)
        return -1.0;
    const qreal ratio = pixelRatio();
    return std::round(offset * ratio) / ratio;
}

void SongView::paintWaiting()
{
    // "Please wait...": grey, 0.8 × the text size, 25 pixels in from the top left.
    const double w = std::floor(width());
    const double h = std::floor(height());
    Tile tile;
    tile.image = m_images.take(w, h, pixelRatio(), backgroundColor());
    tile.image.fill(backgroundColor());
    QPainter painter(&tile.image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setPixelSize(std::max(1, int(std::lround(0.8 * double(m_settings.textSize)))));
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(kWaitingGrey));
    painter.drawText(QRectF(25, 25, w - 25, h - 25), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Please wait..."));
    painter.end();
    tile.ink = inkBands(tile.image, backgroundColor(), int(std::ceil(kWaitingJoinRows * pixelRatio())));
    tile.packed = packInkBands(tile.image, tile.ink);
    ++m_paintCount;
    m_tiles.push_back(std::move(tile));
}

void SongView::paintTile(Tile& tile, double height)
{
    tile.image = m_images.take(std::floor(width()), height, pixelRatio(), backgroundColor());
    paintSongTile(*m_song, tileConditions(), QSizeF(std::floor(width()), height), tile);
    ++m_paintCount;
}

QSGNode* SongView::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    // Child 0: the background; child 1 holds a texture node per uploaded tile.
    auto* root = old;
    if (!root) {
        root = new QSGTransformNode;
        root->appendChildNode(new QSGSimpleRectNode);
        root->appendChildNode(new QSGTransformNode);
        // A new scene graph (the first frame, or after the window let go of its resources)
        // holds none of the tiles.
        for (Tile& tile : m_tiles)
            tile.node = nullptr;
    }
    auto* background = static_cast<QSGSimpleRectNode*>(root->firstChild());
    QSGNode* tiles = root->lastChild();
    // Set only when changed: a node marked dirty is painted again in full by a CPU renderer,
    // and the background is most of a frame's pixels.
    if (background->rect() != boundingRect())
        background->setRect(boundingRect());
    if (background->color() != backgroundColor())
        background->setColor(backgroundColor());
    if (!window())
        return root;

    if (m_nodeGeneration != m_generation) {
        m_nodeGeneration = m_generation;
        while (QSGNode* child = tiles->firstChild()) {
            tiles->removeChildNode(child);
            delete child;
        }
        for (Tile& tile : m_tiles)
            tile.node = nullptr;
    }

    // A song moves by its offset (a negative offset hides it, as the painter does); the
    // waiting text stays put. Whole device pixels keep the text crisp.
    const bool hidden = m_song && m_scrollOffset < 0;
    const double offset = m_song && !hidden ? pixelOffset(m_scrollOffset) : 0.0;
    const QRectF view = boundingRect();
    for (Tile& tile : m_tiles) {
        if (tile.image.isNull()) {
            // Let go of behind the view: its image is a spare below.
            if (tile.node) {
                tiles->removeChildNode(tile.node);
                delete tile.node;
                tile.node = nullptr;
            }
            continue;
        }
        if (!tile.node) {
            // Painted since the last frame: uploaded once, then only placed.
            auto* node = new TileNode(tile.ink.empty() ? nullptr : window()->createTextureFromImage(tile.packed));
            for (size_t i = 0; i < tile.ink.size(); ++i) {
                QSGImageNode* band = window()->createImageNode();
                band->setTexture(node->texture());
                band->setFiltering(QSGTexture::Nearest);
                node->appendChildNode(band);
            }
            tile.node = node;
            tiles->appendChildNode(node);
        }
        // Each band is cut to the view here: only what shows is drawn, whatever the renderer
        // makes of clip nodes. The background node fills around the bands.
        const qreal dpr = tile.packed.devicePixelRatio();
        auto* band = static_cast<QSGImageNode*>(tile.node->firstChild());
        int packedTop = 0; // where this band starts in the packed image
        for (const QRect& ink : tile.ink) {
            const QRectF placed(ink.x() / dpr, tile.top - offset + ink.y() / dpr, ink.width() / dpr, ink.height() / dpr);
            const QRectF shown = hidden ? QRectF() : placed.intersected(view);
            if (shown.isEmpty()) {
                band->setRect(QRectF());
            } else {
                band->setRect(shown);
                band->setSourceRect(QRectF((shown.left() - placed.left()) * dpr,
                                           packedTop + (shown.top() - placed.top()) * dpr, shown.width() * dpr,
                                           shown.height() * dpr));
            }
            packedTop += ink.height();
            band = static_cast<QSGImageNode*>(band->nextSibling());
        }
    }
    // The images of tiles let go of (a whole song's, or those behind the view), their nodes
    // gone now.
    m_images.reuseRetired();
    return root;
}

} // namespace tavrine
