#pragma once

#include <QObject>

namespace tavrine {

// Logic of the home screen. Not built yet: the first screen lists the current list only.
class HomePageManager : public QObject {
    Q_OBJECT
public:
    HomePageManager() = default;
};

} // namespace tavrine
