#include "ui/shell/software_style_mends.h"

#include "ui/shell/scene_graph_choice.h"

#include <QEvent>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <cstring>

namespace tavrine {

namespace {

class FlatElevation final : public QQmlAbstractUrlInterceptor {
public:
    QUrl intercept(const QUrl& url, DataType type) override
    {
        if (type == QmlFile && url.path().endsWith(QLatin1String("/QtQuick/Controls/Material/impl/ElevationEffect.qml")))
            return QUrl(QStringLiteral("qrc:/qt/qml/Tavrine/ui/qml/common/FlatElevation.qml"));
        return url;
    }
};

// How long after input or a focus change the items are looked over before each frame: long
// enough for a popup or page it opens to come up and take focus.
constexpr int kWatchMs = 1000;

// The Material style's ripple item (a private type of the style: known by its class name).
bool isRipple(const QQuickItem* item)
{
    return std::strcmp(item->metaObject()->className(), "QQuickMaterialRipple") == 0;
}

} // namespace

std::unique_ptr<SoftwareStyleMends> SoftwareStyleMends::forWindow(QQuickView& window)
{
    if (!softwareSceneGraph())
        return nullptr;
    return std::unique_ptr<SoftwareStyleMends>(new SoftwareStyleMends(window));
}

SoftwareStyleMends::SoftwareStyleMends(QQuickView& window)
    : m_window(window), m_flatElevation(std::make_unique<FlatElevation>())
{
    m_window.engine()->addUrlInterceptor(m_flatElevation.get());
    // Controls come and go with screens, popups and list rows: before a frame the visible
    // items are looked over (a few hundred on the busiest screen) and new ripples hidden.
    connect(&m_window, &QQuickWindow::afterAnimating, this, &SoftwareStyleMends::hideRipples);
    connect(&m_window, &QQuickWindow::activeFocusItemChanged, this, &SoftwareStyleMends::watchForRipples);
    m_window.installEventFilter(this);
    watchForRipples();
}

SoftwareStyleMends::~SoftwareStyleMends()
{
    m_window.engine()->removeUrlInterceptor(m_flatElevation.get());
}

bool SoftwareStyleMends::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::KeyPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Enter:
    case QEvent::Show:
    case QEvent::Expose:
        watchForRipples();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void SoftwareStyleMends::watchForRipples() { m_watchUntil.setRemainingTime(kWatchMs); }

void SoftwareStyleMends::hideRipples()
{
    if (!m_watchUntil.hasExpired())
        hideRipplesUnder(m_window.contentItem());
}

void SoftwareStyleMends::hideRipplesUnder(QQuickItem* item)
{
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (!child->isVisible())
            continue;
        const bool ripple = m_rippleType ? child->metaObject() == m_rippleType : isRipple(child);
        if (ripple) {
            m_rippleType = child->metaObject();
            child->setVisible(false);
            continue;
        }
        hideRipplesUnder(child);
    }
}

} // namespace tavrine
