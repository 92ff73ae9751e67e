#pragma once

#include <QString>
#include <chrono>
#include <optional>

class QAbstractSocket;

namespace tavrine {

// TCP keep-alive timings: after `idle` without traffic the system sends a probe every
// `interval`, and after `probes` unanswered probes it ends the connection with an error.
// A peer that vanished without closing (power loss, a dropped Wi-Fi) is noticed after
// about idle + interval × probes.
struct TcpKeepAlive {
    std::chrono::seconds idle{0};
    std::chrono::seconds interval{0};
    int probes = 0;

    std::chrono::seconds detectionTime() const { return idle + interval * probes; }
    bool operator==(const TcpKeepAlive&) const = default;
};

// Turns keep-alive on for a connected socket with these timings. Returns "" on success,
// otherwise why the system refused (the socket is then left as it was).
QString enableTcpKeepAlive(QAbstractSocket& socket, const TcpKeepAlive& timings);

// The keep-alive timings of a connected socket as the system holds them, or nothing when
// keep-alive is off or cannot be read.
std::optional<TcpKeepAlive> tcpKeepAliveOf(const QAbstractSocket& socket);

} // namespace tavrine
