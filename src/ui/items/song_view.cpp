#include "ui/items/song_view.h"

#include "core/perform/song_page_logic.h"
#include "core/song/color.h"
#include "core/song/screen_data.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGSimpleRectNode>
#include <QSGSimpleTextureNode>
#include <QSGTransformNode>
#include <cmath>

namespace tavrine {

namespace {
// Material grey (500) for the waiting text.
constexpr unsigned kWaitingGrey = 0xFF9E9E9Eu;
} // namespace

SongView::SongView(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    setClip(true);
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
    m_scrollOffset = offset;
    update(); // moves the tiles; nothing is painted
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
        m_engineConnections.push_back(connect(engine, &SongPageManager::scrollOffsetChanged, this,
                                              [this] { setScrollOffset(m_engine->scrollOffset()); }));
        engine->setViewSize(size());
        followEngine();
    }
    Q_EMIT engineChanged();
}

void SongView::followEngine()
{
    if (!m_engine)
        return;
    m_settings = m_engine->settings();
    if (m_engine->songLoaded())
        setSong(std::make_shared<PrompterSong>(m_engine->song()));
    else
        clearSong();
    setScrollOffset(m_engine->scrollOffset());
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
    if (!m_dirty)
        return;
    m_dirty = false;
    paintTiles();
}

QColor SongView::backgroundColor() const
{
    return hex2Color(m_dark ? m_settings.backgroundColor : m_settings.dmBackgroundColor);
}

void SongView::paintTiles()
{
    m_tiles.clear();
    ++m_generation;
    const double w = std::floor(width());
    const double h = std::floor(height());
    if (w < 1 || h < 1)
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const auto newImage = [ratio](double width, double height) {
        QImage image(int(std::ceil(width * ratio)), int(std::ceil(height * ratio)), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        return image;
    };

    if (!m_song) {
        // "Please wait...": grey, 0.8 × the text size, 25 pixels in from the top left.
        Tile tile;
        tile.image = newImage(w, h);
        tile.image.fill(backgroundColor());
        QPainter painter(&tile.image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font = painter.font();
        font.setPixelSize(std::max(1, int(std::lround(0.8 * double(m_settings.textSize)))));
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(kWaitingGrey));
        painter.drawText(QRectF(25, 25, w - 25, h - 25), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Please wait..."));
        ++m_paintCount;
        m_tiles.push_back(std::move(tile));
        return;
    }

    double contentHeight = m_song->height;
    for (const PrompterLine& line : m_song->lines)
        contentHeight = std::max(contentHeight, line.y + line.height);
    for (double top = 0; top < contentHeight; top += kTileHeight) {
        const double tileHeight = std::min<double>(kTileHeight, std::ceil(contentHeight - top));
        Tile tile;
        tile.top = top;
        tile.image = newImage(w, tileHeight);
        QPainter painter(&tile.image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const PrompterPainter prompter(&m_song->lines, top, m_dark, m_settings);
        prompter.paint(painter, QSizeF(w, tileHeight));
        ++m_paintCount;
        m_tiles.push_back(std::move(tile));
    }
}

QSGNode* SongView::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    // Child 0: the background; child 1: the tiles, moved by the scroll offset.
    auto* root = old;
    if (!root) {
        root = new QSGNode;
        root->appendChildNode(new QSGSimpleRectNode);
        root->appendChildNode(new QSGTransformNode);
    }
    auto* background = static_cast<QSGSimpleRectNode*>(root->firstChild());
    auto* tiles = static_cast<QSGTransformNode*>(root->lastChild());
    background->setRect(boundingRect());
    background->setColor(backgroundColor());

    if (m_nodeGeneration != m_generation && window()) {
        m_nodeGeneration = m_generation;
        while (QSGNode* child = tiles->firstChild()) {
            tiles->removeChildNode(child);
            delete child;
        }
        for (const Tile& tile : m_tiles) {
            auto* node = new QSGSimpleTextureNode;
            node->setTexture(window()->createTextureFromImage(tile.image));
            node->setOwnsTexture(true);
            node->setRect(QRectF(0, tile.top, tile.image.width() / tile.image.devicePixelRatio(),
                                 tile.image.height() / tile.image.devicePixelRatio()));
            node->setFiltering(QSGTexture::Nearest);
            tiles->appendChildNode(node);
        }
    }

    // A song moves by its offset (a negative offset hides it, as the painter does); the
    // waiting text stays put. Whole device pixels keep the text crisp.
    QMatrix4x4 matrix;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    if (m_song) {
        if (m_scrollOffset < 0)
            matrix.translate(0, float(height() + kTileHeight));
        else
            matrix.translate(0, float(-std::round(m_scrollOffset * ratio) / ratio));
    }
    tiles->setMatrix(matrix);
    return root;
}

} // namespace tavrine
