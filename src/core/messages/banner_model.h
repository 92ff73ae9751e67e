#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QString>
#include <map>
#include <memory>

namespace tavrine {

class Clock;
class Timer;

enum class BannerEdge { top, bottom };
enum class BannerIcon { none, information, check, warning, musicNote };

// One message banner as the screens ask for it. Margins are in logical pixels: `sideMargin`
// left and right, `edgeMargin` towards the banner's edge, `innerMargin` on the other side.
struct Banner {
    QString text;
    QColor background;
    QColor textColor = Qt::white;
    BannerIcon icon = BannerIcon::none;
    BannerEdge edge = BannerEdge::bottom;
    double sideMargin = 8;
    double edgeMargin = 8;
    double innerMargin = 8;
    double radius = 8;
    // How long the banner stays; 0 keeps it until it is dismissed.
    int durationMs = 0;
    // Text size in pixels; 0 takes the theme's body size.
    double textSize = 0;
    bool bold = false;
    bool centered = false;
    // Slide-in time; 0 uses the platform's default entrance.
    int slideInMs = 0;
};

// The banners on screen, newest last. Each banner has an id for dismissing it; a banner
// with a duration is dismissed by the model when its time is up (timed by the Clock, so
// tests advance time by hand). The QML side lists the model and dismisses banners the
// user swipes away.
class BannerModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TextRole,
        BackgroundRole,
        TextColorRole,
        IconRole,
        EdgeRole,
        SideMarginRole,
        EdgeMarginRole,
        InnerMarginRole,
        RadiusRole,
        DurationRole,
        TextSizeRole,
        BoldRole,
        CenteredRole,
        SlideInRole,
    };

    explicit BannerModel(Clock& clock, QObject* parent = nullptr);
    ~BannerModel() override;

    // Shows `banner` and returns its id (ids start at 1 and are never reused).
    int show(const Banner& banner);
    // Removes the banner; false when it is not (or no longer) shown.
    Q_INVOKABLE bool dismiss(int id);
    void dismissAll();

    bool isShown(int id) const;
    // The banner with `id`, or nullptr when it is not shown.
    const Banner* banner(int id) const;
    // The newest banner shown, or nullptr when there is none.
    const Banner* last() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString iconName(BannerIcon icon);

Q_SIGNALS:
    void countChanged();

private:
    struct Entry {
        int id = 0;
        Banner banner;
        std::unique_ptr<Timer> timer;
    };
    int rowOf(int id) const;

    Clock& m_clock;
    std::vector<Entry> m_entries;
    int m_nextId = 1;
};

} // namespace tavrine
