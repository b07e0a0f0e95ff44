// How long the calling thread has slept since the object was made: the wall time less what the
// thread ran and what it spent waiting for a processor, both as the scheduler counts them
// (/proc/thread-self/schedstat, in nanoseconds). A busy machine hands a thread that slept 50 ms
// its processor back late, by any amount; a wait that works in slices is judged by the slices
// it slept through, which the load does not shorten. Without the scheduler's counts (a kernel
// built without them) all of the wall time counts, as on an idle machine. Read it on the thread
// that made it.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>

class CSleptTime {
public:
    CSleptTime() : m_start(Now()) {}

    int64_t Milliseconds() const
    {
        Sample now = Now();
        int64_t busyNs = (now.ranNs - m_start.ranNs) + (now.queuedNs - m_start.queuedNs);
        return (now.wallNs - m_start.wallNs - busyNs) / 1000000;
    }

private:
    struct Sample {
        int64_t wallNs = 0;
        int64_t ranNs = 0;
        int64_t queuedNs = 0;
    };

    static Sample Now()
    {
        Sample sample;
        sample.wallNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        std::ifstream counts("/proc/thread-self/schedstat");
        counts >> sample.ranNs >> sample.queuedNs;
        return sample;
    }

    Sample m_start;
};
