#include "LatencyRelay.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// sent counts the bytes already written, so a partial write resumes from there on a later pass.
struct Chunk
{
    Clock::time_point due;
    QByteArray bytes;
    qsizetype sent = 0;
};

// Turning off Nagle's algorithm keeps small protocol packets from waiting beyond the configured
// delay.
void noDelay(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Non-blocking sockets keep one read or write from stalling the loop that serves both directions.
void nonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

struct LatencyRelay::State
{
    QByteArray host;
    quint16 targetPort = 0;
    std::chrono::milliseconds delay{0};
    int listener = -1;
    // Nothing ever reads this pipe, so once the byte is written it stays readable and every poll
    // loop sees it.
    int wake[2] = {-1, -1}; // written to when the relay stops
    quint16 port = 0;
    // Atomic because every relay thread may increment it at once.
    std::atomic<qint64> roundTrips{0};
    // Guards pipes between the acceptor, which adds threads, and the destructor, which takes them.
    std::mutex lock;
    std::vector<std::thread> pipes;
    std::thread acceptor;

    int connectTarget() const
    {
        // host must be a numeric IPv4 address, since inet_pton does not resolve names.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(targetPort);
        ::inet_pton(AF_INET, host.constData(), &to.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    void acceptLoop()
    {
        for (;;) {
            pollfd fds[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            // Any event on the wake pipe ends accepting, even when a client is also waiting.
            if (fds[1].revents)
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0)
                continue;
            // A client whose target cannot be reached is closed at once.
            const int server = connectTarget();
            if (server < 0) {
                ::close(client);
                continue;
            }
            std::lock_guard<std::mutex> guard(lock);
            pipes.emplace_back([this, client, server] { relay(client, server); });
        }
    }

    // One relayed connection: both directions in one poll loop, each chunk sent when due.
    void relay(int client, int server)
    {
        noDelay(client);
        noDelay(server);
        nonBlocking(client);
        nonBlocking(server);
        std::deque<Chunk> toServer;
        std::deque<Chunk> toClient;
        // Starts true so the client's first bytes count as a round trip. For example, client,
        // server, client, client counts 2, because the fourth follows the client itself.
        bool serverSpokeLast = true;
        bool clientOpen = true;
        bool serverOpen = true;
        char buffer[65536];
        // The loop ends once a side has closed and everything queued towards the other side has
        // been written.
        while ((clientOpen || !toServer.empty()) && (serverOpen || !toClient.empty())) {
            const auto now = Clock::now();
            int timeout = -1;
            for (const std::deque<Chunk>* q : {&toServer, &toClient})
                if (!q->empty()) {
                    const auto wait =
                        std::chrono::duration_cast<std::chrono::milliseconds>(q->front().due - now).count();
                    // duration_cast truncates, so 1 ms is added to avoid waking just before a
                    // chunk is due: 4.6 ms left becomes 4, then 5. A chunk already due gives 0.
                    const int ms = wait < 0 ? 0 : int(wait) + 1;
                    timeout = timeout < 0 ? ms : std::min(timeout, ms);
                }
            // A side that has reached end of input is no longer polled for reading.
            pollfd fds[3] = {{client, short(clientOpen ? POLLIN : 0), 0},
                             {server, short(serverOpen ? POLLIN : 0), 0},
                             {wake[0], POLLIN, 0}};
            // POLLOUT is only asked for when the front chunk is due; otherwise an always-writable
            // socket would make poll return at once, over and over.
            if (!toClient.empty() && toClient.front().due <= now)
                fds[0].events |= POLLOUT;
            if (!toServer.empty() && toServer.front().due <= now)
                fds[1].events |= POLLOUT;
            if (::poll(fds, 3, timeout) < 0 && errno != EINTR)
                break;
            if (fds[2].revents)
                break;
            auto readInto = [&](int fd, bool& open, std::deque<Chunk>& queue, bool fromClient) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    if (fromClient && serverSpokeLast)
                        ++roundTrips;
                    serverSpokeLast = !fromClient;
                    // The due time is taken when the bytes arrive, so each chunk waits the full
                    // delay from then.
                    queue.push_back({Clock::now() + delay, QByteArray(buffer, qsizetype(n))});
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    open = false;
                }
            };
            // Chunks go out in order. A short or failed write returns and keeps the offset in
            // sent, so it is retried on a later pass.
            auto writeDue = [](int fd, std::deque<Chunk>& queue) {
                while (!queue.empty() && queue.front().due <= Clock::now()) {
                    Chunk& c = queue.front();
                    const ssize_t n =
                        ::write(fd, c.bytes.constData() + c.sent, size_t(c.bytes.size() - c.sent));
                    if (n <= 0)
                        return;
                    c.sent += n;
                    if (c.sent < c.bytes.size())
                        return;
                    queue.pop_front();
                }
            };
            // POLLHUP and POLLERR also go to read, whose 0 or error return marks that side closed.
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
                readInto(client, clientOpen, toServer, true);
            if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
                readInto(server, serverOpen, toClient, false);
            writeDue(server, toServer);
            writeDue(client, toClient);
            // Once the client has closed and all its bytes are delivered, the half-close is passed
            // on, so the server sees end of file as on a direct link.
            if (!clientOpen && toServer.empty())
                ::shutdown(server, SHUT_WR);
        }
        ::close(client);
        ::close(server);
    }
};

LatencyRelay::LatencyRelay(const QString& host, quint16 port, int oneWayMs)
    : FState(std::make_unique<State>())
{
    State& s = *FState;
    s.host = host.toLatin1();
    s.targetPort = port;
    s.delay = std::chrono::milliseconds(oneWayMs);
    // The wake pipe is made first because both the acceptor and relay loops poll its read end.
    if (::pipe(s.wake) != 0)
        throw std::runtime_error("pipe failed");
    s.listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    // at's port is zero, so the kernel picks a free port, which getsockname writes back into at.
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (::bind(s.listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(s.listener, 8) != 0 ||
        ::getsockname(s.listener, reinterpret_cast<sockaddr*>(&at), &length) != 0)
        throw std::runtime_error(std::string("relay cannot listen: ") + std::strerror(errno));
    s.port = ntohs(at.sin_port);
    // The acceptor starts only after the port is known. It holds s by reference, which stays valid
    // because State lives on the heap behind FState.
    s.acceptor = std::thread([&s] { s.acceptLoop(); });
}

LatencyRelay::~LatencyRelay()
{
    State& s = *FState;
    // One byte wakes the acceptor and every relay loop, since nothing consumes it.
    [[maybe_unused]] const ssize_t n = ::write(s.wake[1], "x", 1);
    // The acceptor is joined before the swap, so no thread can be added to pipes afterwards.
    s.acceptor.join();
    std::vector<std::thread> pipes;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        pipes.swap(s.pipes);
    }
    for (std::thread& t : pipes)
        t.join();
    // The descriptors are closed only after every thread that polls them has finished.
    for (int fd : {s.listener, s.wake[0], s.wake[1]})
        ::close(fd);
}

quint16 LatencyRelay::port() const
{
    return FState->port;
}

qint64 LatencyRelay::roundTrips() const
{
    return FState->roundTrips.load();
}
