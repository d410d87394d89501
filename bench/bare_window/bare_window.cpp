// The start-up figure's comparator: an executable of its own, linked against
// Qt's widgets alone, whose one window paints one line of text.
//
//   kalven_bare_window SPAWN_TICKS
#include "bench/startup_probe.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    const auto mainStart = startup_probe::Clock::now();
    const auto spawned = startup_probe::spawnedAt(argc > 1 ? argv[1] : nullptr);
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("KALVEN Editor"));
    window.resize(399, 480);
    return startup_probe::reportFirstExpose(window, spawned, mainStart);
}
