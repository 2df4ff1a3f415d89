// Repeats a body for a given time and reports its cost per operation.
#pragma once
#include <chrono>
#include <cstdio>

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

// Prints the rate and the cost per operation of body, run for the given time.
template <class Body>
void Measure(const char* name, double seconds, Body&& body)
{
    long operations = 0;
    const double nanoseconds = NanosecondsPerOperation(seconds, body, &operations);
    std::printf("%-48s %10.0f /s  %8.0f ns/op  (%ld ops)\n", name, 1e9 / nanoseconds, nanoseconds, operations);
}
