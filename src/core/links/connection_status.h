#pragma once

#include <QMetaType>

namespace tavrine {

// The state of a link's connection.
enum class ConnectionStatus { disconnected, connecting, connected, closing };

} // namespace tavrine
