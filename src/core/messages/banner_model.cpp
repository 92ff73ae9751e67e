/*
 * Keeps the shown banners in one vector, oldest first, and offers them to views as rows of a flat
 * list. A banner with a positive duration gets a timer that ends in the same dismiss() callers
 * use. Rows shift when an earlier banner goes, so timers and callers hold ids, which rowOf() turns
 * into the current row. Each change to the vector sits between the model's begin and end calls,
 * with countChanged after it.
 */
#include "core/messages/banner_model.h"

#include "core/util/clock.h"

namespace tavrine {

BannerModel::BannerModel(Clock& clock, QObject* parent) : QAbstractListModel(parent), m_clock(clock) {}

BannerModel::~BannerModel() = default;

int BannerModel::show(const Banner& banner)
{
    const int id = m_nextId++;
    Entry entry;
    entry.id = id;
    entry.banner = banner;
    if (banner.durationMs > 0) {
        entry.timer = m_clock.createTimer();
        // Captures the id, not the row: with ids 1, 2, 3 in rows 0, 1, 2, dismissing 1 moves 3 to
        // row 1, and its timer still finds it.
        connect(entry.timer.get(), &Timer::timeout, this, [this, id] { dismiss(id); });
        entry.timer->start(std::chrono::milliseconds(banner.durationMs), true);
    }
    // The new row is the size before the append, and views must hear of it before the vector
    // grows.
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.push_back(std::move(entry));
    endInsertRows();
    Q_EMIT countChanged();
    return id;
}

bool BannerModel::dismiss(int id)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    beginRemoveRows({}, row, row);
    // The timer may be the one firing: let it finish its signal before it goes.
    if (Timer* timer = m_entries[size_t(row)].timer.release()) {
        // release() took the timer from the entry, so the erase below cannot delete it;
        // deleteLater() does once control is back in the event loop.
        timer->stop();
        timer->deleteLater();
    }
    m_entries.erase(m_entries.begin() + row);
    endRemoveRows();
    Q_EMIT countChanged();
    return true;
}

void BannerModel::dismissAll()
{
    while (!m_entries.empty())
        dismiss(m_entries.front().id);
}

bool BannerModel::isShown(int id) const { return rowOf(id) >= 0; }

// The pointer leads into the vector, so use it before the next show() or dismissal, which may move
// the entries.
const Banner* BannerModel::banner(int id) const
{
    const int row = rowOf(id);
    return row < 0 ? nullptr : &m_entries[size_t(row)].banner;
}

const Banner* BannerModel::last() const { return m_entries.empty() ? nullptr : &m_entries.back().banner; }

int BannerModel::rowOf(int id) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id == id)
            return int(i);
    }
    return -1;
}

// A valid parent is a banner, which has no children.
int BannerModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QString BannerModel::iconName(BannerIcon icon)
{
    switch (icon) {
    case BannerIcon::none:
        return {};
    case BannerIcon::information:
        return QStringLiteral("information");
    case BannerIcon::check:
        return QStringLiteral("check");
    case BannerIcon::warning:
        return QStringLiteral("warning");
    case BannerIcon::musicNote:
        return QStringLiteral("musicNote");
    }
    return {};
}

QVariant BannerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Entry& entry = m_entries[size_t(index.row())];
    const Banner& b = entry.banner;
    switch (role) {
    case IdRole:
        return entry.id;
    case Qt::DisplayRole:
    case TextRole:
        return b.text;
    case BackgroundRole:
        return b.background;
    case TextColorRole:
        return b.textColor;
    case IconRole:
        return iconName(b.icon);
    case EdgeRole:
        return b.edge == BannerEdge::top ? QStringLiteral("top") : QStringLiteral("bottom");
    case SideMarginRole:
        return b.sideMargin;
    case EdgeMarginRole:
        return b.edgeMargin;
    case InnerMarginRole:
        return b.innerMargin;
    case RadiusRole:
        return b.radius;
    case DurationRole:
        return b.durationMs;
    case TextSizeRole:
        return b.textSize;
    case BoldRole:
        return b.bold;
    case CenteredRole:
        return b.centered;
    case SlideInRole:
        return b.slideInMs;
    default:
        return {};
    }
}

QHash<int, QByteArray> BannerModel::roleNames() const
{
    // These names replace the base class's, so Qt::DisplayRole has none here; a new role needs a
    // line both here and in data().
    return {{IdRole, "bannerId"},           {TextRole, "text"},           {BackgroundRole, "background"},
            {TextColorRole, "textColor"},   {IconRole, "icon"},           {EdgeRole, "edge"},
            {SideMarginRole, "sideMargin"}, {EdgeMarginRole, "edgeMargin"}, {InnerMarginRole, "innerMargin"},
            {RadiusRole, "radius"},         {DurationRole, "duration"},   {TextSizeRole, "textSize"},
            {BoldRole, "bold"},             {CenteredRole, "centered"},   {SlideInRole, "slideIn"}};
}

} // namespace tavrine
