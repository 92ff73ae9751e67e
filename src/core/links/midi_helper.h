#pragma once

#include <QObject>

namespace tavrine {

class ServiceRegistry;

// The MIDI link: input and output on the profile's MIDI interface.
// Not built yet: it holds no state and does nothing until its own work lands.
class MidiHelper : public QObject {
    Q_OBJECT
public:
    explicit MidiHelper(ServiceRegistry& services);

private:
    ServiceRegistry& m_services;
};

} // namespace tavrine
