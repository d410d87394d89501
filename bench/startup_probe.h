#pragma once

// What the benchmark's start-up children share: waiting for the first expose
// of a window, and the line each child prints for the benchmark to read.
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <memory>

namespace startup_probe {

using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC: comparable across processes

inline double msBetween(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The bare window the editor is compared with: it paints one line of text,
// so it loads the fonts too.
inline std::unique_ptr<QWidget> makeTextWindow()
{
    auto window = std::make_unique<QLabel>(QStringLiteral("KALVEN Editor"));
    window->resize(399, 480);
    return window;
}

// Shows the window and returns once its first expose (and with it the first paint) was processed.
inline bool showAndWaitExposed(QWidget &window, int timeoutMs = 10000)
{
    window.show();
    const auto start = Clock::now();
    while (!(window.windowHandle() && window.windowHandle()->isExposed())) {
        if (msBetween(start, Clock::now()) > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The spawn time the benchmark passes, in ticks of the monotonic clock.
inline Clock::time_point spawnedAt(const char *ticks)
{
    return Clock::time_point{Clock::duration{ticks ? std::strtoll(ticks, nullptr, 10) : 0}};
}

// Shows the window and prints "<ms since spawn> <ms since main()>"; the exit status.
inline int reportFirstExpose(QWidget &window, Clock::time_point spawned, Clock::time_point mainStart)
{
    if (!showAndWaitExposed(window)) {
        std::printf("-1 -1\n");
        return 1;
    }
    const auto now = Clock::now();
    std::printf("%.3f %.3f\n", msBetween(spawned, now), msBetween(mainStart, now));
    std::fflush(stdout);
    return 0;
}

}  // namespace startup_probe
