#include "perform/song_page_logic.h"

namespace tavrine {

SongPageManager::SongPageManager(ServiceRegistry& services) : m_services(services) {}

} // namespace tavrine
