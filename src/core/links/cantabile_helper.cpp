#include "links/cantabile_helper.h"

namespace tavrine {

CantabileHelper::CantabileHelper(ServiceRegistry& services) : m_services(services) {}

} // namespace tavrine
