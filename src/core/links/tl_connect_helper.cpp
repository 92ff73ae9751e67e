#include "links/tl_connect_helper.h"

namespace tavrine {

TLConnectHelper::TLConnectHelper(ServiceRegistry& services) : m_services(services) {}

} // namespace tavrine
