// Repeats a body for a given time and reports its cost per operation.
#pragma once
#include <chrono>

template <class Body>
double NanosecondsPerOperation(double seconds, Body&& body, long* operations)
{
    using Clock = std::chrono::steady_clock;
    long iterations = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        for (int i = 0; i < 100; ++i) body();
        iterations += 100;
    }
    *operations = iterations;
    return std::chrono::duration<double>(Clock::now() - start).count() * 1e9 / static_cast<double>(iterations);
}
