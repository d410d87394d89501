/*
 * Builds the driver the editor talks through: a simulated pedal when the settings ask for it,
 * otherwise the libftdi driver.
 */
#include "app/driver_factory.h"

#include "pedal_sim/simulated_pedal.h"
#include "usb_link/libftdi_driver.h"

#include <QDir>

#include <cstdio>

std::unique_ptr<usb::Driver> createDriver(const InstallationSettings &settings)
{
    if (settings.backend == InstallationSettings::Backend::Simulated) {
        auto pedal = std::make_unique<sim::SimulatedPedal>();
        // A trace file that fails to open only warns on stderr, and the simulated pedal is still
        // returned without a trace.
        if (!settings.traceFile.isEmpty() && !pedal->setTraceFile(settings.traceFile)) {
            std::fprintf(stderr, "KALVEN_Editor: cannot open the trace file %s; no trace is written\n",
                         qPrintable(QDir::toNativeSeparators(settings.traceFile)));
        }
        pedal->setBootloaderMode(settings.simulatedBootloader);
        return pedal;
    }
    return std::make_unique<usb::LibFtdiDriver>();
}
