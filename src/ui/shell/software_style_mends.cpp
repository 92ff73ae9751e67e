#include "ui/shell/software_style_mends.h"

#include "ui/shell/scene_graph_choice.h"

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
    // Controls come and go with screens, popups and list rows: before each frame, the visible
    // items are looked over (a few hundred on the busiest screen) and new ripples hidden.
    connect(&m_window, &QQuickWindow::afterAnimating, this, &SoftwareStyleMends::hideRipples);
}

SoftwareStyleMends::~SoftwareStyleMends()
{
    m_window.engine()->removeUrlInterceptor(m_flatElevation.get());
}

void SoftwareStyleMends::hideRipples() { hideRipplesUnder(m_window.contentItem()); }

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
