#pragma once

#include "core/profile/settings.h"
#include "core/song/song_tiles.h"
#include "ui/items/tile_images.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QSGImageNode>
#include <QTimer>
#include <memory>
#include <utility>
#include <vector>
#include <QtQml/qqmlregistration.h>

namespace tavrine {

class PrompterSong;
class SongPageManager;

// The song on screen. The prompter painter draws the laid-out song into tiles (images the
// width of the view, kTileHeight high, uploaded as textures); scrolling only moves the tiles,
// so a frame of autoscroll never lays out text. A tile is painted when it first comes within
// a tile's height of the view, and then kept until it falls more than a tile behind those, or
// the song, the theme or the view's size changes: a new song shows after painting the few
// tiles of its first screen, not all of it, and a long song holds a few screens of images.
// A song whose first screen was painted ahead (a prepared neighbour) shows those tiles instead,
// when they were painted for this view as it is now. While no song is loaded it shows
// "Please wait...".
//
// The view takes its song, settings and offset either from a song page engine (`engine`)
// or from the setters (tools and tests). Following an engine, the song on screen stays
// while the next one is being made (up to kHoldMs), so that a move shows no empty frame
// between the two.
class SongView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double scrollOffset READ scrollOffset WRITE setScrollOffset NOTIFY scrollOffsetChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool waiting READ isWaiting NOTIFY waitingChanged)
    Q_PROPERTY(QObject* engine READ engineObject WRITE setEngineObject NOTIFY engineChanged)
public:
    static constexpr int kTileHeight = kSongTileHeight;
    // How long the last song stays on screen while the engine makes the next one.
    static constexpr int kHoldMs = 300;

    explicit SongView(QQuickItem* parent = nullptr);
    ~SongView() override;

    // The model is shared, never changed: the view keeps it alive while it shows it.
    void setSong(std::shared_ptr<const PrompterSong> song);
    // Back to the waiting state ("Please wait...").
    void clearSong();
    void setSettings(const Settings& settings);
    void setDark(bool dark);
    void setScrollOffset(double offset);
    void setEngine(SongPageManager* engine);

    double scrollOffset() const { return m_scrollOffset; }
    bool dark() const { return m_dark; }
    bool isWaiting() const { return !m_song; }
    QObject* engineObject() const;
    void setEngineObject(QObject* engine);

    // Paints the tiles that the view and its margins show now and that are not painted yet
    // (the window does this before each frame).
    void ensureTiles();
    // How many times the painter has drawn into a tile or the waiting image.
    int paintCount() const { return m_paintCount; }
    // Tiles taken as painted ahead with their song, not painted here.
    int tilesTakenPainted() const { return m_tilesTakenPainted; }
    // The tiles painted for the song (or the waiting image) as it is now.
    int tileCount() const;
    // Images the view made on the interface thread for want of a spare one.
    int imagesMade() const { return m_images.made(); }
    int spareImages() const { return m_images.spares(); }
    // Where the pixels of the spare images and of the painted tiles are: a tile painted into
    // a spare is in the spare's memory.
    std::vector<const uchar*> spareMemory() const { return m_images.spareMemory(); }
    std::vector<const uchar*> tileMemory() const;

Q_SIGNALS:
    void scrollOffsetChanged();
    void darkChanged();
    void waitingChanged();
    void engineChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void updatePolish() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    // Only the ink of a tile's image is drawn.
    struct Tile : SongTile {
        // The scene graph's node of the uploaded tile (its texture, and an image node per
        // band of ink); only updatePaintNode touches it.
        QSGNode* node = nullptr;
    };
    void invalidate();
    // The first and one past the last tile within a tile's height of the view.
    std::pair<int, int> neededTiles() const;
    bool tilesMissing() const;
    // Whether tile `index` shows in the view now.
    bool onScreen(int index) const;
    void paintTile(Tile& tile, double height);
    int firstKeptTile() const;
    bool tilesBehind() const;
    void dropTilesBehind();
    // Takes the tiles of the song's first screen painted ahead, where they fit this view now.
    void takePaintedScreen();
    void paintWaiting();
    TileConditions tileConditions() const;
    qreal pixelRatio() const;
    void followEngine();
    void followOffset();
    void endHold();
    QColor backgroundColor() const;
    // Where the song stands for `offset` on whole device pixels (the text stays crisp);
    // -1 for a hidden song.
    double pixelOffset(double offset) const;

    std::shared_ptr<const PrompterSong> m_song;
    Settings m_settings;
    bool m_dark = true;
    double m_scrollOffset = 0;
    QPointer<SongPageManager> m_engine;
    std::vector<QMetaObject::Connection> m_engineConnections;

    // One slot per kTileHeight of the song, painted or not yet (a null image).
    std::vector<Tile> m_tiles;
    // The images tiles are painted into, spares among them.
    TileImages m_images;
    double m_contentHeight = 0;
    bool m_dirty = true;
    bool m_tilesPutOff = false; // tiles near the view left for the next frame
    int m_generation = 0;     // bumped whenever every tile starts over
    int m_nodeGeneration = -1; // the generation the scene graph nodes show
    int m_paintCount = 0;
    int m_tilesTakenPainted = 0;
    bool m_holding = false;   // showing the last song while the engine loads the next
    QTimer* m_holdTimer = nullptr;
};

} // namespace tavrine
