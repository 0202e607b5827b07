/*
 * Timing and reporting helpers shared by the benchmarks: one takes the median of repeated timed
 * calls, the other prints a one-line ratio against a goal.
 */
#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Median wall time of `runs` calls, after one warm-up call.
inline double medianMs(int runs, const std::function<void()> &work)
{
    work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With an even count this is the upper of the two middle times; for example, 4 runs give index
    // 2.
    return times[times.size() / 2];
}

inline void printRatio(const char *name, double ratio, const char *baseline, double goal)
{
    std::printf("bench %s: %.3f x %s (goal <= %g)\n", name, ratio, baseline, goal);
    std::fflush(stdout);
}
