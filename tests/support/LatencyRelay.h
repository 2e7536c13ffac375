#pragma once

#include <QString>

#include <atomic>
#include <memory>

// A TCP relay on 127.0.0.1 that holds every chunk back by a fixed delay in each direction,
// so a benchmark sees what a distant server costs (0: no delay), and counts the client's round trips: each
// time the client speaks again after the server has answered. Deferred packets the client
// sends without waiting ride along with the next request and cost nothing, as on a real link.
class LatencyRelay
{
public:
    LatencyRelay(const QString& host, quint16 port, int oneWayMs);
    ~LatencyRelay(); // stops accepting, closes every relayed connection and joins the threads
    LatencyRelay(const LatencyRelay&) = delete;
    LatencyRelay& operator=(const LatencyRelay&) = delete;

    quint16 port() const;
    qint64 roundTrips() const;

private:
    struct State;
    std::unique_ptr<State> FState;
};
