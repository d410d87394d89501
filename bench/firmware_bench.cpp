#include "bench/firmware_bench.h"

#include "bench/startup_probe.h"

#include "app/editor_app.h"
#include "editor/main.h"
#include "firmware_upgrade/FirmwareUpgrade.h"
#include "pedal_sim/simulated_pedal.h"
#include "protocol/bootloader_protocol.h"
#include "window_context/dialog_service.h"
#include "ui_TformFirmwareUpgrade.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = startup_probe::Clock;

class QuietDialogs : public DialogService {
public:
    void message(const QString &text) override { boxes << text; }
    Answer confirm(const QString &, Answer) override { return Answer::Yes; }
    void error(const QString &text) override { boxes << QStringLiteral("error: ") + text; }
    QString openFile(const QString &, int) override { return {}; }

    QStringList boxes;
};

constexpr double kByteMs = 1000.0 / 11520.0;  // one byte at 115200 8N1

// The busy loop's cost per data byte by this thread's CPU time, so that time
// the process waits for a core does not count: the least of many samples.
struct SpinCost {
    double cpuMs = 0;
    double wallMedianMs = 0;  // the same samples by the wall clock, for comparison
};

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

constexpr int kSpinSamples = 25;
constexpr int kSpinLoops = 200;  // per sample

SpinCost spinCostPerByte()
{
    std::vector<double> cpu;
    std::vector<double> wall;
    for (int sample = 0; sample < kSpinSamples; ++sample) {
        const auto start = Clock::now();
        const double cpuStart = threadCpuMs();
        for (int i = 0; i < kSpinLoops; ++i)
            protocol::spinAfterDataByte();
        cpu.push_back((threadCpuMs() - cpuStart) / kSpinLoops);
        wall.push_back(startup_probe::msBetween(start, Clock::now()) / kSpinLoops);
    }
    std::sort(wall.begin(), wall.end());
    return {*std::min_element(cpu.begin(), cpu.end()), wall[wall.size() / 2]};
}

// One event of a run as the simulated pedal's trace shows it: a byte written
// or an answer read, with the least time it may follow the event before.
struct Expected {
    bool answer;
    const char *kind;
    double floorMs;
};

// The run the window makes, event by event: the resync (its first byte cannot
// be answered, so its 50 ms limit passes), the erase, every chunk, the record,
// the pause before Go and Go. Every byte but an image data byte follows a
// 1 ms pause; a data byte follows the one before by the longer of the busy
// loop and the line; an answer follows its step's last byte by the pauses
// before it.
std::vector<Expected> expectedRun(int imageBytes, double dataByteMs)
{
    std::vector<Expected> run;
    const auto bytes = [&run](int count, double floorMs, const char *kind) {
        for (int i = 0; i < count; ++i)
            run.push_back({false, kind, floorMs});
    };
    const auto answer = [&run](double floorMs, const char *kind) { run.push_back({true, kind, floorMs}); };
    const char *pause1 = "byte after its 1 ms pause";
    const char *afterAnswer = "answer read -> next byte (log, progress bar)";

    run.push_back({false, "resync's first byte", 0});
    run.push_back({false, "resync: unanswered byte (1 + 50 ms)", 51});
    answer(1, "answer after its 1 ms pause");
    // The erase pauses before its bytes.
    for (int step = 0; step < 2; ++step) {
        bytes(2, 1, "erase byte after its 1 ms pause before");
        answer(20, "erase answer after 20 ms");
    }
    // The Write Memory command and its address, each answered after 1 + 20 ms.
    const auto writeCommand = [&] {
        for (const int count : {2, 5}) {
            bytes(1, 0, afterAnswer);
            bytes(count - 1, 1, pause1);
            answer(21, "answer after 1 + 20 ms");
        }
    };
    for (int at = 0; at < imageBytes; at += 256) {
        const int n = std::min(256, imageBytes - at);
        writeCommand();
        bytes(1, 0, afterAnswer);
        bytes(1, 1, pause1);  // the first data byte, after the count byte's pause
        bytes(n - 1, dataByteMs, "image data byte (busy loop / line)");
        bytes(1, dataByteMs, "image data byte (busy loop / line)");  // the checksum, after the last busy loop
        answer(1, "checksum -> answer (1 ms pause)");
    }
    writeCommand();
    bytes(1, 0, afterAnswer);
    bytes(9, 1, pause1);
    answer(21, "answer after 1 + 20 ms");
    bytes(1, 2000, "Go after the 2000 ms pause and the box");
    bytes(1, 1, pause1);
    answer(101, "answer after 1 + 100 ms");
    bytes(1, 0, afterAnswer);
    bytes(4, 1, pause1);
    answer(101, "answer after 1 + 100 ms");
    return run;
}

// The floor of a run: the sum of every event's least gap.
double floorOf(const std::vector<Expected> &run)
{
    double sum = 0;
    for (const Expected &event : run)
        sum += event.floorMs;
    return sum;
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

// Where the time above the floor went, per kind of gap, from the trace clock.
void printOvershoots(const QString &tracePath, const std::vector<Expected> &run)
{
    QFile trace(tracePath);
    if (!trace.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    std::vector<std::pair<double, bool>> events;
    for (const QByteArray &line : trace.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 4)
            events.push_back({fields[0].toDouble(), fields[2] == "pedal>host"});
    }
    if (events.size() != run.size()) {
        std::printf("   (trace: %zu events where the run has %zu: no breakdown)\n", events.size(), run.size());
        return;
    }
    struct Kind {
        std::vector<double> over;
        double floorMs = 0;
    };
    std::map<std::string, Kind> kinds;
    std::vector<std::string> order;
    for (std::size_t i = 1; i < run.size(); ++i) {
        if (events[i].second != run[i].answer) {
            std::printf("   (trace event %zu is not the run's: no breakdown)\n", i);
            return;
        }
        const std::string kind = run[i].kind;
        if (!kinds.count(kind))
            order.push_back(kind);
        kinds[kind].over.push_back(events[i].first - events[i - 1].first - run[i].floorMs);
        kinds[kind].floorMs += run[i].floorMs;
    }
    std::printf("   where the time goes (traced run, from the pedal's trace clock): kind of gap: count, floor,"
                " overshoot median / 90th percentile / sum\n");
    for (const std::string &kind : order) {
        const Kind &k = kinds[kind];
        double sum = 0;
        for (const double over : k.over)
            sum += over;
        std::printf("     %-48s %6zu  %8.1f ms  %7.3f / %7.3f ms / %7.1f ms\n", kind.c_str(), k.over.size(), k.floorMs,
                    quantile(k.over, 0.5), quantile(k.over, 0.9), sum);
    }
}

struct Run {
    double ms = 0;
    bool flashed = false;
    std::uint32_t imageBytes = 0;
    int chunks = 0;
    qsizetype written = 0;
};

// A Firmware_5 run as a user makes it: the main window and the firmware
// window shown, Upgrade Mode, Connect, the choice and the button.
Run runOnce(const QString &tracePath)
{
    sim::SimulatedPedal pedal;
    pedal.setBootloaderMode(true);
    QuietDialogs dialogs;
    EditorApp app(pedal, dialogs);
    app.formMain->show();
    app.formMain->menuFirmwareUpgradeMode->trigger();
    app.formMain->menuConnectClick();
    app.formMain->menuStartFirmwareUpgrade->trigger();
    TformFirmwareUpgrade &window = *app.formFirmwareUpgrade;
    for (int i = 0; i < 100 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    window.ui->cmbFirmwareChoose->setCurrentIndex(window.ui->cmbFirmwareChoose->findText(QStringLiteral("Firmware_5")));

    pedal.setLineRateTiming(true);
    if (!tracePath.isEmpty())
        pedal.setTraceFile(tracePath);
    pedal.clearWritten();
    const auto start = Clock::now();
    window.btnUpgradeFirmwareClick();
    Run run;
    run.ms = startup_probe::msBetween(start, Clock::now());
    run.flashed = pedal.bootloader().goAddress().has_value() && !dialogs.boxes.join(' ').contains("error");
    run.imageBytes = app.firmware.FirmwareSize;
    run.chunks = app.firmware.ChunkCount;
    run.written = pedal.written().size();
    return run;
}

}  // namespace

void benchFirmwareRun()
{
    const SpinCost spin = spinCostPerByte();
    const double spinMs = spin.cpuMs;
    // A busy loop runs while its byte is on the line.
    const double dataByteMs = std::max(spinMs, kByteMs);
    const Run run = runOnce(QString());
    const std::vector<Expected> expected = expectedRun(int(run.imageBytes), dataByteMs);
    const double floorMs = floorOf(expected);
    std::printf("5. Firmware run: \"Firmware_5\" (%u bytes, %d chunks, %lld written, %s), both windows shown:"
                " %.1f ms; floor %.1f ms (the pauses the bootloader protocol requires, the resync's 50 ms answer"
                " limit, and %u data bytes x max(busy loop %.1f us of CPU time, line %.1f us)); ratio=%.3f goal<=1.05\n",
                run.imageBytes, run.chunks, static_cast<long long>(run.written), run.flashed ? "flashed" : "FAILED",
                run.ms, floorMs, run.imageBytes, spinMs * 1000, kByteMs * 1000, run.ms / floorMs);
    std::printf("   busy loop per data byte: %.1f us of thread CPU time (the least of %d samples of %d loops);"
                " by the wall clock, median %.1f us\n",
                spinMs * 1000, kSpinSamples, kSpinLoops, spin.wallMedianMs * 1000);

    // The trace costs a file write a byte: its run is a second one.
    QTemporaryDir dir;
    const QString tracePath = dir.filePath(QStringLiteral("trace.txt"));
    const Run traced = runOnce(tracePath);
    std::printf("   traced run: %.1f ms, ratio %.3f\n", traced.ms, traced.ms / floorMs);
    printOvershoots(tracePath, expected);
}
