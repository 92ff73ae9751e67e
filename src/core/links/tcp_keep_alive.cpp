#include "core/links/tcp_keep_alive.h"

#include <QAbstractSocket>

#include <cerrno>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace tavrine {

#if defined(Q_OS_UNIX) && defined(TCP_KEEPIDLE) && defined(TCP_KEEPINTVL) && defined(TCP_KEEPCNT)

namespace {

bool setOption(qintptr fd, int level, int name, int value)
{
    return ::setsockopt(int(fd), level, name, &value, sizeof value) == 0;
}

std::optional<int> option(qintptr fd, int level, int name)
{
    int value = 0;
    socklen_t length = sizeof value;
    if (::getsockopt(int(fd), level, name, &value, &length) != 0)
        return std::nullopt;
    return value;
}

} // namespace

QString enableTcpKeepAlive(QAbstractSocket& socket, const TcpKeepAlive& timings)
{
    const qintptr fd = socket.socketDescriptor();
    if (fd == -1)
        return QStringLiteral("the socket is not connected");
    // Timings first, so the socket never runs keep-alive with the system's defaults (two
    // hours of silence on Linux).
    const bool ok = setOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, int(timings.idle.count()))
                    && setOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, int(timings.interval.count()))
                    && setOption(fd, IPPROTO_TCP, TCP_KEEPCNT, timings.probes)
                    && setOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    return ok ? QString() : QString::fromLocal8Bit(std::strerror(errno));
}

std::optional<TcpKeepAlive> tcpKeepAliveOf(const QAbstractSocket& socket)
{
    const qintptr fd = socket.socketDescriptor();
    if (fd == -1)
        return std::nullopt;
    const std::optional<int> on = option(fd, SOL_SOCKET, SO_KEEPALIVE);
    const std::optional<int> idle = option(fd, IPPROTO_TCP, TCP_KEEPIDLE);
    const std::optional<int> interval = option(fd, IPPROTO_TCP, TCP_KEEPINTVL);
    const std::optional<int> probes = option(fd, IPPROTO_TCP, TCP_KEEPCNT);
    if (!on || *on == 0 || !idle || !interval || !probes)
        return std::nullopt;
    return TcpKeepAlive{std::chrono::seconds(*idle), std::chrono::seconds(*interval), *probes};
}

#else

// Without per-socket timings only the system's own (long) keep-alive would run: not enough
// to notice a vanished peer in time, so say so rather than pretend.
QString enableTcpKeepAlive(QAbstractSocket&, const TcpKeepAlive&)
{
    return QStringLiteral("keep-alive timings are not supported on this system");
}

std::optional<TcpKeepAlive> tcpKeepAliveOf(const QAbstractSocket&) { return std::nullopt; }

#endif

} // namespace tavrine
