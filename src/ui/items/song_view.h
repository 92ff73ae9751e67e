#pragma once

#include "core/profile/settings.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <memory>
#include <vector>

namespace tavrine {

class PrompterSong;
class SongPageManager;

// The song on screen. The prompter painter draws the laid-out song into tiles (images the
// width of the view, kTileHeight high, uploaded as textures) when a song is loaded and again
// when the theme or the view's size changes; scrolling only moves the tiles, so a frame of
// autoscroll never lays out or draws text. While no song is loaded it shows "Please wait...".
//
// The view takes its song, settings and offset either from a song page engine (`engine`)
// or from the setters (tools and tests).
class SongView : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(double scrollOffset READ scrollOffset WRITE setScrollOffset NOTIFY scrollOffsetChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool waiting READ isWaiting NOTIFY waitingChanged)
    Q_PROPERTY(QObject* engine READ engineObject WRITE setEngineObject NOTIFY engineChanged)
public:
    static constexpr int kTileHeight = 512;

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

    // Paints the tiles now when the song, theme or size changed since the last paint (the
    // window does this before each frame).
    void ensureTiles();
    // How many times the painter has drawn into a tile or the waiting image.
    int paintCount() const { return m_paintCount; }
    int tileCount() const { return int(m_tiles.size()); }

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
    struct Tile {
        QImage image;
        double top = 0;
    };
    void invalidate();
    void paintTiles();
    void followEngine();
    QColor backgroundColor() const;

    std::shared_ptr<const PrompterSong> m_song;
    Settings m_settings;
    bool m_dark = true;
    double m_scrollOffset = 0;
    QPointer<SongPageManager> m_engine;
    std::vector<QMetaObject::Connection> m_engineConnections;

    std::vector<Tile> m_tiles;
    bool m_dirty = true;
    int m_generation = 0;     // bumped at every repaint of the tiles
    int m_nodeGeneration = -1; // the generation the scene graph nodes show
    int m_paintCount = 0;
};

} // namespace tavrine
