#include "links/midi_helper.h"

namespace tavrine {

MidiHelper::MidiHelper(ServiceRegistry& services) : m_services(services) {}

} // namespace tavrine
