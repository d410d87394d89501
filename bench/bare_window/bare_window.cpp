// The start-up figure's comparator: an executable of its own, linked against
// Qt's widgets alone, whose one window paints one line of text.
//
//   kalven_bare_window SPAWN_TICKS
#include "bench/startup_probe.h"

#include <QApplication>

int main(int argc, char **argv)
{
    const auto mainStart = startup_probe::Clock::now();
    const auto spawned = startup_probe::spawnedAt(argc > 1 ? argv[1] : nullptr);
    QApplication application(argc, argv);
    const auto window = startup_probe::makeTextWindow();
    return startup_probe::reportFirstExpose(*window, spawned, mainStart);
}
