#include "bench/firmware_bench.h"

#include "app/editor_app.h"
#include "editor/main.h"
#include "firmware_upgrade/FirmwareUpgrade.h"
#include "pedal_sim/simulated_pedal.h"
#include "protocol/bootloader_protocol.h"
#include "window_context/dialog_service.h"
#include "ui_TformFirmwareUpgrade.h"

#include <QComboBox>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class QuietDialogs : public DialogService {
public:
    void message(const QString &text) override { boxes << text; }
    Answer confirm(const QString &) override { return Answer::Yes; }
    void error(const QString &text) override { boxes << QStringLiteral("error: ") + text; }
    QString openFile(const QString &, int) override { return {}; }

    QStringList boxes;
};

// The pauses the run must make, in ms: erase (2 x 1 before its bytes, 20 before
// each of its 2 answers), per Write Memory command and address (7 x 1, 2 x 20),
// per chunk also its count and checksum bytes (2 x 1), the record block
// (10 x 1 + 20), the pause before Go (2000) and Go (7 x 1, 2 x 100).
double mandatedPausesMs(int chunks)
{
    const double erase = 2 * 1 + 2 * 1 + 2 * 20;
    const double writeCommand = 7 * 1 + 2 * 20;
    const double chunk = writeCommand + 2 * 1;
    const double record = writeCommand + 10 * 1 + 20;
    const double go = 7 * 1 + 2 * 100;
    return erase + chunks * chunk + record + 2000 + go;
}

double spinMsPerByte()
{
    std::vector<double> samples;
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        for (int i = 0; i < 1000; ++i)
            protocol::spinAfterDataByte();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() / 1000);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

}  // namespace

void benchFirmwareRun()
{
    sim::SimulatedPedal pedal;
    pedal.setBootloaderMode(true);
    QuietDialogs dialogs;
    EditorApp app(pedal, dialogs);
    app.formMain->menuFirmwareUpgradeMode->trigger();
    app.formMain->menuConnectClick();
    TformFirmwareUpgrade &window = *app.formFirmwareUpgrade;
    window.ui->cmbFirmwareChoose->setCurrentIndex(window.ui->cmbFirmwareChoose->findText(QStringLiteral("Firmware_5")));

    const double spinMs = spinMsPerByte();
    pedal.setLineRateTiming(true);
    pedal.clearWritten();
    const auto start = Clock::now();
    window.btnUpgradeFirmwareClick();
    const double runMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    const protocol::FirmwareUpgradeUnit &unit = app.firmware;
    const qsizetype bytes = pedal.written().size();
    const double byteMs = 1000.0 / 11520.0;
    const double pausesMs = mandatedPausesMs(unit.ChunkCount);
    // A busy loop runs while its byte is on the line; every other byte goes
    // out during the pause that follows or precedes it.
    const double dataMs = std::max(spinMs, byteMs) * unit.FirmwareSize;
    const double floorMs = pausesMs + dataMs;
    const bool flashed = pedal.bootloader().goAddress().has_value() && !dialogs.boxes.join(' ').contains("error");
    std::printf("5. Firmware run: \"Firmware_5\" (%u bytes, %d chunks, %lld written, %s): %.1f ms;"
                " floor %.1f ms (pauses %.0f + data bytes %u x max(busy loop %.1f us, line %.1f us));"
                " ratio=%.3f goal<=1.05\n",
                unit.FirmwareSize, unit.ChunkCount, static_cast<long long>(bytes), flashed ? "flashed" : "FAILED",
                runMs, floorMs, pausesMs, unit.FirmwareSize, spinMs * 1000, byteMs * 1000, runMs / floorMs);
}
