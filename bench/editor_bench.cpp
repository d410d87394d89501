// Measures the editor's start-up, its idle cost while a pedal stays silent, the
// log console, Load IR of large files, an effect upload, a Request and a firmware run at
// line rate, the parameter window and pot drags, against a simulated pedal. Each
// figure is one line that ends "ratio=R goal<=G".
//
//   kalven_bench                 all measurements
//   kalven_bench N [N ...]       only the figures numbered N
//   kalven_bench --startup SPAWN_TICKS
//                                (internal) one start-up of the editor, timed
//                                from SPAWN_TICKS on the monotonic clock
#include "app/editor_app.h"
#include "bench/firmware_bench.h"
#include "bench/startup_probe.h"
#include "editor/PrintConsole.h"
#include "editor/main.h"
#include "fx_parameters/FXParameters.h"
#include "fx_parameters/parameter_switch.h"
#include "pedal_sim/simulated_pedal.h"
#include "protocol/impulse_response.h"
#include "window_context/dialog_service.h"
#include "window_context/main_unit.h"
#include "window_context/resource_lines.h"
#include "tests/support/thread_fed_pedal.h"
#include "ui_TformMain.h"
#include "ui_TformPrint.h"

#include <QApplication>
#include <QAction>
#include <QEventLoop>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = startup_probe::Clock;

// Wall time in milliseconds between two clock points; the end defaults to now.
double msSince(Clock::time_point start, Clock::time_point end = Clock::now())
{
    return startup_probe::msBetween(start, end);
}

// CPU time of the whole process, all threads, in milliseconds. The difference of two calls is the
// CPU spent between them.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The line a reader (or a script) checks: what was measured, against what, and whether it holds.
void figure(const char *name, const QString &measured, const QString &against, double ratio, double goal)
{
    // Prints, for example, "2. Silent pedal wait: ...; ...; ratio=0.120 goal<=0.5"; a ratio no
    // greater than the goal meets it.
    std::printf("%s: %s; %s; ratio=%.3f goal<=%g\n", name, qPrintable(measured), qPrintable(against), ratio,
                goal);
}

double lineMs(qsizetype bytes)
{
    // Milliseconds a byte count takes on a line of 11520 bytes a second, which is 115200 baud at
    // ten bits per 8N1 byte: 1152 bytes take 100 ms.
    return double(bytes) * 1000.0 / 11520.0;
}

double median(std::vector<double> v)
{
    // The vector is taken by value, so sorting leaves the caller's copy alone. An empty vector
    // gives 0; an even count gives the mean of the middle two: {4,1,3,2} sorts to {1,2,3,4} and
    // gives 2.5.
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Answers every confirmation Yes and stamps when it was asked.
class BenchDialogs : public DialogService {
public:
    void message(const QString &text) override
    {
        // Every message is kept and stamped; the Load IR figure takes messageAt as the end of a
        // load.
        messages << text;
        messageAt = Clock::now();
    }
    Answer confirm(const QString &text, Answer) override
    {
        // Answers Yes whatever default is asked for, and stamps confirmedAt, where the upload
        // figure starts its clock.
        messages << text;
        confirmedAt = Clock::now();
        return Answer::Yes;
    }
    void error(const QString &text) override { messages << QStringLiteral("error: ") + text; }
    // Every file dialog answers the same path, set by the caller beforehand; it is empty until
    // set.
    QString openFile(const QString &, int) override { return file; }

    QStringList messages;
    Clock::time_point confirmedAt;
    Clock::time_point messageAt;
    QString file;  // what the file dialog answers
};

// Forwards to the simulated pedal, counting queue polls and reads.
class TimingDriver : public usb::Driver {
public:
    // Every call forwards unchanged to the inner driver; only read and queueStatus also count.
    explicit TimingDriver(usb::Driver &inner) : inner_(inner) {}

    usb::Status deviceCount(std::uint32_t &count) override { return inner_.deviceCount(count); }
    usb::Status serialNumberByIndex(std::uint32_t index, char (&buffer)[usb::kListBufferSize]) override
    {
        return inner_.serialNumberByIndex(index, buffer);
    }
    usb::Status descriptionByIndex(std::uint32_t index, char (&buffer)[usb::kListBufferSize]) override
    {
        return inner_.descriptionByIndex(index, buffer);
    }
    usb::Status openBySerialNumber(const char *serial, usb::Handle &handle) override
    {
        return inner_.openBySerialNumber(serial, handle);
    }
    usb::Status close(usb::Handle handle) override { return inner_.close(handle); }
    usb::Status read(usb::Handle handle, std::uint8_t *buffer, std::uint32_t toRead,
                     std::uint32_t &received) override
    {
        // Counted before forwarding, so failed reads count too.
        ++reads;
        return inner_.read(handle, buffer, toRead, received);
    }
    usb::Status write(usb::Handle handle, const std::uint8_t *buffer, std::uint32_t count,
                      std::uint32_t &written) override
    {
        return inner_.write(handle, buffer, count, written);
    }
    usb::Status setBaudRate(usb::Handle handle, std::uint32_t baud) override
    {
        return inner_.setBaudRate(handle, baud);
    }
    usb::Status setDataCharacteristics(usb::Handle handle, std::uint8_t wordLength,
                                       std::uint8_t stopBits, std::uint8_t parity) override
    {
        return inner_.setDataCharacteristics(handle, wordLength, stopBits, parity);
    }
    usb::Status purge(usb::Handle handle, std::uint32_t mask) override { return inner_.purge(handle, mask); }
    usb::Status queueStatus(usb::Handle handle, std::uint32_t &rxBytes) override
    {
        ++queuePolls;
        return inner_.queueStatus(handle, rxBytes);
    }
    usb::Status readEepromWord(usb::Handle handle, std::uint32_t wordOffset, std::uint16_t &word) override
    {
        return inner_.readEepromWord(handle, wordOffset, word);
    }
    void setReceiveNotifier(usb::ReceiveNotifier notify) override { inner_.setReceiveNotifier(std::move(notify)); }

    // Running totals; callers zero them or take a difference around each measurement.
    std::uint64_t queuePolls = 0;
    std::uint64_t reads = 0;

private:
    usb::Driver &inner_;
};

using startup_probe::makeTextWindow;
using startup_probe::showAndWaitExposed;

// Constructs and shows one window of the kind; returns ms from construction to exposed.
double startOnce(bool editor)
{
    const auto start = Clock::now();
    // The pedal and app live inside the branch, and the return value is computed before they are
    // destroyed, so their teardown is not timed.
    if (editor) {
        sim::SimulatedPedal pedal;
        BenchDialogs dialogs;
        EditorApp app(pedal, dialogs);
        if (!showAndWaitExposed(*app.formMain))
            return -1;
        return msSince(start);
    }
    const std::unique_ptr<QWidget> bare = makeTextWindow();
    if (!showAndWaitExposed(*bare))
        return -1;
    return msSince(start);
}

// Child mode: the editor's start-up, printed as "<ms since spawn> <ms since main()>".
int runStartupChild(int argc, char **argv, Clock::time_point mainStart)
{
    // argv[2] carries the spawn ticks that follow "--startup". The QApplication is made only here,
    // after main() has taken its start time.
    const Clock::time_point spawned = startup_probe::spawnedAt(argc > 2 ? argv[2] : nullptr);
    QApplication application(argc, argv);
    sim::SimulatedPedal pedal;
    BenchDialogs dialogs;
    EditorApp app(pedal, dialogs);
    return startup_probe::reportFirstExpose(*app.formMain, spawned, mainStart);
}

struct StartupSample {
    double fromSpawn = -1;
    double fromMain = -1;
};

// The editor is this program in child mode; the bare window an executable of its own beside it.
StartupSample spawnStartup(bool editor)
{
    QProcess child;
    const auto spawned = Clock::now();
    // The spawn moment goes to the child as raw ticks of the same monotonic clock, so the child
    // can subtract it from its own reading.
    const QString ticks = QString::number(qlonglong(spawned.time_since_epoch().count()));
    if (editor)
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--startup"), ticks});
    else
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kalven_bare_window"), {ticks});
    StartupSample sample;
    // A child not finished within 30 s, or output other than two space-separated fields, leaves
    // both fields at -1.
    if (!child.waitForFinished(30000))
        return sample;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() == 2) {
        sample.fromSpawn = fields[0].toDouble();
        sample.fromMain = fields[1].toDouble();
    }
    return sample;
}

void benchStartup()
{
    constexpr int kRuns = 15;  // start-ups are noisy: enough runs for a steady median
    // Separate processes, alternating, so both kinds pay the process start-up.
    std::vector<double> spawnEditor, spawnBare, mainEditor, mainBare;
    for (int i = 0; i < kRuns; ++i) {
        const StartupSample bare = spawnStartup(false);
        const StartupSample editor = spawnStartup(true);
        // Bare window and editor alternate each round, so drift in machine load falls on both
        // alike.
        spawnBare.push_back(bare.fromSpawn), mainBare.push_back(bare.fromMain);
        spawnEditor.push_back(editor.fromSpawn), mainEditor.push_back(editor.fromMain);
    }
    // The ratio is the editor's median over the bare window's: 120 ms against 90 ms gives 1.333,
    // inside the 1.5 goal.
    figure("1. Start-up",
           QStringLiteral("process spawn -> window exposed, median of %1: %2 ms").arg(kRuns).arg(median(spawnEditor), 0, 'f', 1),
           QStringLiteral("floor: kalven_bare_window, an executable on Qt's widgets alone whose window paints one "
                          "line of text, %1 ms").arg(median(spawnBare), 0, 'f', 1),
           median(spawnEditor) / median(spawnBare), 1.5);
    std::printf("   main() first line -> window exposed: editor median %.1f ms, first %.1f ms"
                " | text window median %.1f ms, first %.1f ms\n",
                median(mainEditor), mainEditor[0], median(mainBare), mainBare[0]);

    // In this process (QApplication already up): construction -> exposed.
    std::vector<double> inEditor, inBare;
    // Within this process QApplication is already up, so only window construction and exposure are
    // timed; each round again alternates the two kinds.
    for (int i = 0; i < kRuns; ++i) {
        inBare.push_back(startOnce(false));
        inEditor.push_back(startOnce(true));
    }
    std::printf("   window construction -> exposed, same process (%d runs each): editor median %.1f ms, first %.1f ms"
                " | text window median %.1f ms, first %.1f ms\n",
                kRuns, median(inEditor), inEditor[0], median(inBare), inBare[0]);
}

void benchSilentPedal()
{
    ThreadFedPedal pedal;
    // The pedal is wrapped so the wait's queue polls can be counted.
    TimingDriver driver(pedal);
    BenchDialogs dialogs;
    EditorApp app(driver, dialogs);
    showAndWaitExposed(*app.formMain);
    // Connects as the menu would. If the pedal did not open, the figure is skipped rather than
    // timing a wait on nothing.
    app.formMain->menuConnectClick();
    if (!pedal.isOpen()) {
        std::printf("2. Silent pedal: could not connect\n");
        return;
    }
    pedal.setSilent(true);

    // The same 2 s with no wait: what the window itself costs meanwhile.
    const double idleCpuStart = cpuMs();
    const auto idleStart = Clock::now();
    {
        QEventLoop idle;
        QTimer::singleShot(2000, Qt::PreciseTimer, &idle, &QEventLoop::quit);
        idle.exec();
    }
    // CPU over wall for two seconds of the bare event loop, in percent of one core: 10 ms of CPU
    // over 2000 ms is 0.5 %.
    const double idlePercent = 100.0 * (cpuMs() - idleCpuStart) / msSince(idleStart);


    // Polls are counted by difference, so only those of this wait appear.
    const std::uint64_t pollsBefore = driver.queuePolls;
    const double cpuStart = cpuMs();
    const auto wallStart = Clock::now();
    // Ended by its time limit: a Disconnect would add its own handler's work.
    const bool replied = app.exchange.begin()->WaitForReply(2000);
    const double wall = msSince(wallStart);
    const double cpu = cpuMs() - cpuStart;
    // The goal is 0.5 % of one core: 10 ms of CPU across a 2000 ms wait just meets it.
    const double percent = 100.0 * cpu / wall;
    figure("2. Silent pedal wait",
           QStringLiteral("CPU %1 ms over %2 ms wall = %3 % of one core (%4 queue polls, %5/s; wait returned %6)")
               .arg(cpu, 0, 'f', 1).arg(wall, 0, 'f', 1).arg(percent, 0, 'f', 2)
               .arg(driver.queuePolls - pollsBefore).arg((driver.queuePolls - pollsBefore) * 1000.0 / wall, 0, 'f', 0)
               .arg(replied ? "true" : "false"),
           QStringLiteral("R and G in percent of one core"), percent, 0.5);
    std::printf("   the same 2 s with the window idle and no wait: %.2f %% of one core\n", idlePercent);

    // A reply's last byte, queued by another thread, to the wait's return.
    constexpr int kReplies = 25;
    constexpr int kReplyAfterMs = 20;
    std::vector<double> latencies;
    for (int i = 0; i < kReplies && pedal.isOpen(); ++i) {
        Clock::time_point in;
        // Each round a thread sleeps 20 ms, then feeds one byte and stamps when it went in. The
        // wait's return is stamped before the join, so the thread's exit is not counted.
        std::thread feeder([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(kReplyAfterMs));
            in = pedal.feedOneByte();
        });
        const bool got = app.exchange.begin()->WaitForReply();
        const auto returned = Clock::now();
        feeder.join();
        // Only waits that saw the byte give a latency. The byte is read out every round, so the
        // next round starts from an empty queue.
        if (got)
            latencies.push_back(msSince(in, returned));
        std::uint8_t byte = 0;
        std::uint32_t received = 0;
        pedal.read(app.exchange.link().UsbHandle, &byte, 1, received);
    }
    constexpr double kLatencyLimitMs = 2;
    // The ratio is the median over the 2 ms limit: a 1 ms median gives 0.5. With no latencies, the
    // median and the max both print 0.
    figure("2b. Reply's last byte -> wait returns",
           QStringLiteral("median of %1: %2 ms (max %3 ms)").arg(latencies.size())
               .arg(median(latencies), 0, 'f', 3)
               .arg(latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()), 0, 'f', 3),
           QStringLiteral("limit %1 ms").arg(kLatencyLimitMs), median(latencies) / kLatencyLimitMs, 1);
}

struct LogRun {
    int lines = 0;
    double ms = 0;
    double firstChunkUsPerLine = 0;
    double lastChunkUsPerLine = 0;
};

// Appends the lines in chunks and stops early once the budget is spent, so a
// slow path still ends the run in time; the chunk costs show how it grows.
LogRun appendLog(EditorApp &app, const QStringList &lines, double budgetMs)
{
    constexpr int kChunk = 1000;
    // The console is cleared and its events run first, so each run starts from an empty log.
    app.formPrint->ui->btnClear->click();
    QCoreApplication::processEvents();
    LogRun run;
    const auto start = Clock::now();
    // The budget is checked only between chunks, so a run can pass it by one chunk's time.
    while (run.lines < lines.size() && msSince(start) < budgetMs) {
        const auto chunkStart = Clock::now();
        const int end = std::min<int>(run.lines + kChunk, lines.size());
        for (; run.lines < end; ++run.lines)
            app.PrintLog(lines[run.lines]);
        const double usPerLine = msSince(chunkStart) * 1000.0 / kChunk;
        // Zero marks the first cost as unset; every chunk after that overwrites the last cost.
        if (run.firstChunkUsPerLine == 0)
            run.firstChunkUsPerLine = usPerLine;
        run.lastChunkUsPerLine = usPerLine;
    }
    QCoreApplication::processEvents();  // the repaint, when shown
    run.ms = msSince(start);
    return run;
}

// The limit both log figures are held to.
constexpr double kLogLimitMs = 1000;

void printLogRun(const char *label, const LogRun &run, int wanted)
{
    figure(label,
           QStringLiteral("%1 lines: %2 ms (%3 us/line; first 1000 lines %4 us/line, last 1000 %5 us/line)%6")
               .arg(run.lines).arg(run.ms, 0, 'f', 1).arg(run.ms * 1000.0 / std::max(run.lines, 1), 0, 'f', 2)
               .arg(run.firstChunkUsPerLine, 0, 'f', 2).arg(run.lastChunkUsPerLine, 0, 'f', 2)
               .arg(run.lines < wanted ? " [stopped early: time budget spent]" : ""),
           QStringLiteral("limit %1 ms").arg(kLogLimitMs), run.ms / kLogLimitMs * (double(wanted) / std::max(run.lines, 1)), 1);
}

void benchLog()
{
    constexpr int kLines = 100000;
    constexpr double kBudgetMs = 10000;
    sim::SimulatedPedal pedal;
    BenchDialogs dialogs;
    EditorApp app(pedal, dialogs);
    showAndWaitExposed(*app.formMain);

    QStringList lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
        lines << QStringLiteral("%1: bench log line with some ordinary text").arg(i);

    // The same lines are appended twice: first to the hidden console, then with CheckBox1 checked
    // and the console shown.
    const LogRun hidden = appendLog(app, lines, kBudgetMs);
    app.formPrint->ui->CheckBox1->setChecked(true);
    showAndWaitExposed(*app.formPrint);
    const LogRun scrolled = appendLog(app, lines, kBudgetMs);
    printLogRun("6a. Log, console hidden", hidden, kLines);
    printLogRun("6b. Log, console shown, auto-scroll on", scrolled, kLines);
}

// One line as long as Load IR's hex of a whole file, with the console shown.
void benchHugeLine()
{
    sim::SimulatedPedal pedal;
    BenchDialogs dialogs;
    EditorApp app(pedal, dialogs);
    app.formPrint->ui->CheckBox1->setChecked(true);
    showAndWaitExposed(*app.formPrint);
    // 2 MiB and 20 MiB of 'A', that is 2097152 and 20971520 characters. Each time covers the
    // append, the pending events and a forced repaint.
    for (qsizetype chars : {qsizetype(2) << 20, qsizetype(20) << 20}) {
        const QString line(chars, QLatin1Char('A'));
        app.formPrint->ui->btnClear->click();
        const auto start = Clock::now();
        app.PrintLog(line);
        QCoreApplication::processEvents();
        app.formPrint->repaint();
        std::printf("   log, one line of %lld characters, console shown: %.1f ms\n", static_cast<long long>(chars),
                    msSince(start));
    }
}

// A 24-bit mono WAV file of `bytes` bytes, samples of both signs.
QByteArray makeWav(qsizetype bytes)
{
    // Appends v least significant byte first: 48000, which is 0xBB80, gives 80 BB 00 00.
    const auto le32 = [](QByteArray &out, quint32 v) {
        for (int i = 0; i < 4; ++i)
            out += char(v >> (8 * i) & 0xFF);
    };
    // The data is rounded down to whole 3-byte samples after the 44-byte header. Asking for
    // 1048576 bytes gives 1048530 bytes of data and a 1048574-byte file.
    const qsizetype data = (bytes - 44) / 3 * 3;
    QByteArray file("RIFF");
    file.reserve(44 + data);
    // The RIFF size counts everything after the first 8 bytes: the 36 header bytes that follow
    // plus the data.
    le32(file, quint32(36 + data));
    file += QByteArray("WAVEfmt \x10\0\0\0\x01\0\x01\0", 16);
    le32(file, 48000);
    le32(file, 48000 * 3);
    file += QByteArray("\x03\0\x18\0data", 8);
    le32(file, quint32(data));
    // A fixed seed, so every run writes the same bytes. The top byte of each state varies freely,
    // so samples of both signs appear.
    quint32 state = 1;
    for (qsizetype i = 0; i < data; ++i) {
        state = state * 1664525u + 1013904223u;
        file += char(state >> 24);
    }
    return file;
}

// Resident and peak memory of this process, in megabytes.
struct Memory {
    double residentMb = 0;
    double peakMb = 0;
};

// VmRSS and VmHWM are given in kB and divided by 1024. If the file cannot be opened, both stay 0.
Memory memoryNow()
{
    QFile status(QStringLiteral("/proc/self/status"));
    Memory memory;
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return memory;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == "VmRSS:")
            memory.residentMb = fields[1].toDouble() / 1024;
        else if (fields.size() >= 2 && fields[0] == "VmHWM:")
            memory.peakMb = fields[1].toDouble() / 1024;
    }
    return memory;
}

// The editor with the console shown and "IR Loader with Tone" picked; its file
// dialog answers `path`.
struct LoadIRRig {
    explicit LoadIRRig(const QString &path)
    {
        dialogs.file = path;
        TformMain &main = *app.formMain;
        showAndWaitExposed(main);
        app.formPrint->ui->CheckBox1->setChecked(true);
        showAndWaitExposed(*app.formPrint);
        QListWidget *categories = main.ui->lstCategory;
        QListWidgetItem *category = main.CategoryItems[MainUnit::kImpulseResponseCategory];
        categories->setCurrentItem(category);
        emit categories->itemClicked(category);
        QListWidget *effects = main.ui->lstEffects;
        const QList<QListWidgetItem *> found = effects->findItems(QStringLiteral("IR Loader with Tone"), Qt::MatchExactly);
        if (found.isEmpty())
            return;
        effects->setCurrentItem(found.first());
        emit effects->itemClicked(found.first());
        QCoreApplication::processEvents();
        ready = true;
    }

    struct Load {
        double toBoxMs = 0;
        double paintedMs = 0;  // with the console caught up and repainted
    };

    Load load()
    {
        const auto start = Clock::now();
        app.formMain->menuLoadIR->trigger();
        // toBoxMs ends at the stamp of the last message, the box that closes the load; paintedMs
        // also covers the console catching up.
        Load load{msSince(start, dialogs.messageAt), 0};
        QCoreApplication::processEvents();
        app.formPrint->repaint();
        load.paintedMs = msSince(start);
        return load;
    }

    // Members are built in order, so app is made after the pedal and dialogs it refers to, and
    // destroyed before them.
    sim::SimulatedPedal pedal;
    BenchDialogs dialogs;
    EditorApp app{pedal, dialogs};
    bool ready = false;
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// 100 ms a megabyte: a 10 MB file within a second.
void printLoadIR(const LoadIRRig &rig, qsizetype megabytes, qsizetype bytes, const LoadIRRig::Load &load)
{
    const double limitMs = 100.0 * double(megabytes);
    // The ratio is the load time over 100 ms a megabyte: a 10 MB load taking 600 ms gives 0.6.
    figure("8. Load IR",
           QStringLiteral("%1-byte 24-bit file, console shown: %2 ms to the closing box, %3 ms with the console"
                          " painted (%4)")
               .arg(bytes).arg(load.toBoxMs, 0, 'f', 1).arg(load.paintedMs, 0, 'f', 1)
               .arg(rig.app.main.IRProgramHex.isEmpty() ? "refused" : "loaded"),
           QStringLiteral("limit %1 ms").arg(limitMs), load.toBoxMs / limitMs, 1);
}

void benchLoadIR()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ir.wav"));
    for (qsizetype megabytes : {1, 10}) {
        const QByteArray wav = makeWav(megabytes << 20);
        if (!writeFile(path, wav)) {
            std::printf("8. Load IR: could not write %s\n", qPrintable(path));
            return;
        }
        // Each size gets a fresh rig, so the 10 MB load does not run in the editor that just
        // loaded 1 MB.
        LoadIRRig rig(path);
        if (!rig.ready) {
            std::printf("8. Load IR: effect not found\n");
            return;
        }
        printLoadIR(rig, megabytes, wav.size(), rig.load());
    }

    // The largest file the editor takes, loaded again and again: what stays held.
    // Budgets end the loads early when each one keeps much, or takes long.
    constexpr int kLoads = 10;
    constexpr double kBudgetMs = 90000;
    constexpr double kBudgetMb = 2048;
    qsizetype largest = 0;
    {
        // The size is set to the editor's own limit for impulse-response files; the buffer is
        // freed once the file is written.
        const QByteArray wav = makeWav(protocol::kImpulseResponseFileLimit);
        largest = wav.size();
        if (!writeFile(path, wav)) {
            std::printf("8. Load IR: could not write %s\n", qPrintable(path));
            return;
        }
    }
    LoadIRRig rig(path);
    if (!rig.ready)
        return;
    const Memory before = memoryNow();
    const auto start = Clock::now();
    printLoadIR(rig, protocol::kImpulseResponseFileLimit >> 20, largest, rig.load());
    const Memory afterOne = memoryNow();
    int loads = 1;
    // Further loads stop when ten are done, when 90 s have passed since the first load, or when
    // resident memory reaches 2048 MB.
    for (; loads < kLoads && msSince(start) < kBudgetMs && memoryNow().residentMb < kBudgetMb; ++loads)
        rig.load();
    const Memory after = memoryNow();
    // Stopped early, the growth is scaled to ten loads.
    const double growthMb = (after.residentMb - before.residentMb) * kLoads / loads;
    const double fileMb = double(largest) / (1 << 20);
    figure("8b. Memory, ten Load IRs of the largest file",
           QStringLiteral("resident %1 MB before, %2 MB after one load, %3 MB after %4 loads (peak %5 MB): %6 MB kept by"
                          " ten loads%7")
               .arg(before.residentMb, 0, 'f', 1).arg(afterOne.residentMb, 0, 'f', 1).arg(after.residentMb, 0, 'f', 1)
               .arg(loads).arg(after.peakMb, 0, 'f', 1).arg(growthMb, 0, 'f', 1)
               .arg(loads < kLoads ? QStringLiteral(" [stopped early: budget spent; the growth scaled to ten]")
                                   : QString()),
           QStringLiteral("limit: the file's size, %1 MB").arg(fileMb, 0, 'f', 1), growthMb / fileMb, 1);
}

struct LargestEffect {
    int category = -1;
    int row = -1;
    QString name;
    qsizetype bytes = 0;
};

// The effect with the largest program image, by scanning the catalogue.
LargestEffect findLargestEffect()
{
    LargestEffect best;
    for (int c = 0; c < MainUnit::kCategoryCount; ++c) {
        if (c == MainUnit::kImpulseResponseCategory)
            continue;  // those upload a loaded file, not a stored program
        const QStringList effects = LoadResourceText(EffectResourceName(MainUnit::CategoryNames[c]));
        for (int row = 0; row < effects.size(); ++row) {
            try {
                const QStringList program = LoadResourceText(EffectResourceName(effects[row]));
                // A program's first line is hex text, two characters a byte: a 4000-character line
                // is 2000 bytes.
                const qsizetype bytes = program.isEmpty() ? 0 : program[0].size() / 2;
                // Strictly larger, so the first of several equal sizes wins.
                if (bytes > best.bytes)
                    best = {c, row, effects[row], bytes};
            } catch (const std::exception &) {
                // a catalogue entry without a program: not a candidate
            }
        }
    }
    return best;
}

// Picks an effect as a click on its category and its row would.
void pickEffect(TformMain &main, int category, int row)
{
    QListWidget *categories = main.ui->lstCategory;
    QListWidgetItem *item = main.CategoryItems[category];
    categories->setCurrentItem(item);
    // itemClicked is emitted by hand because setCurrentItem does not emit it; the editor reacts to
    // the category as to a click before the effect row is set.
    emit categories->itemClicked(item);
    QListWidget *effects = main.ui->lstEffects;
    effects->setCurrentRow(row);
    emit effects->itemClicked(effects->item(row));
    QCoreApplication::processEvents();
}

// The editor shown and connected to a simulated pedal whose writes take the
// line's time.
struct LineRateRig {
    LineRateRig()
    {
        // Set before connecting, so every write from the connection on takes line time. The
        // members are built in order: pedal, the driver wrapping it, then the app using the
        // driver.
        pedal.setLineRateTiming(true);
        showAndWaitExposed(*app.formMain);
        app.formMain->menuConnectClick();
    }

    sim::SimulatedPedal pedal;
    TimingDriver driver{pedal};
    BenchDialogs dialogs;
    EditorApp app{driver, dialogs};
};

// One Request of the 24-control effect at line rate, against what the read
// can not be faster than: the pause before the reply (the pedal answers at
// once, so the reply's line time passes inside it) and the pause after every
// read the loop makes.
void benchRequest()
{
    // Category index used to look up the effect list that should hold Guitar Synth.
    constexpr int kSynthesis = 2;
    constexpr double kPauseBeforeReplyMs = 200;
    constexpr double kPauseAfterReadMs = 10;
    const QString name = QStringLiteral("Guitar Synth");
    const QStringList effects = LoadResourceText(EffectResourceName(MainUnit::CategoryNames[kSynthesis]));
    const int row = static_cast<int>(effects.indexOf(name));
    if (row < 0) {
        std::printf("4. Request: \"%s\" not in the catalogue\n", qPrintable(name));
        return;
    }
    LineRateRig rig;
    sim::SimulatedPedal &pedal = rig.pedal;
    TimingDriver &driver = rig.driver;
    EditorApp &app = rig.app;
    TformMain &main = *app.formMain;
    pickEffect(main, kSynthesis, row);
    // The effect is uploaded and its parameter window opened before the control count is read and
    // the Request is timed.
    main.ui->btnUpload->click();
    main.ui->btnOpenEffect->click();
    QCoreApplication::processEvents();

    const int controls = static_cast<int>(app.fx.ControlCount);
    // The reply's size comes from asking the simulated effect directly with the same request: a
    // byte of 2 and the control count. An empty optional gives 0.
    const qsizetype replyBytes =
        pedal.effect().handle(QByteArray("\x02", 1) + char(controls)).value_or(QByteArray()).size();
    // Zeroed just before the click, so the floor counts only the Request's own reads.
    driver.reads = 0;
    const auto start = Clock::now();
    main.ui->btnRequest->click();
    const double measured = msSince(start);

    // For example, 12 reads give 200 + 12 x 10 = 320 ms; the goal of 1.1 allows 10 % over the
    // floor.
    const double floor = kPauseBeforeReplyMs + kPauseAfterReadMs * double(driver.reads);
    figure("4. Request",
           QStringLiteral("\"%1\" (%2 controls, reply %3 bytes, %4 ms on the line, %5 reads): click -> values shown %6 ms")
               .arg(name).arg(controls).arg(replyBytes).arg(lineMs(replyBytes), 0, 'f', 1).arg(driver.reads)
               .arg(measured, 0, 'f', 1),
           QStringLiteral("floor %1 ms (200 ms pause + %2 x 10 ms read pauses)").arg(floor, 0, 'f', 1).arg(driver.reads),
           measured / floor, 1.1);
}

void benchUpload()
{
    const LargestEffect effect = findLargestEffect();
    if (effect.category < 0) {
        std::printf("3. Upload: no effect program found\n");
        return;
    }
    LineRateRig rig;
    sim::SimulatedPedal &pedal = rig.pedal;
    BenchDialogs &dialogs = rig.dialogs;
    TformMain &main = *rig.app.formMain;
    pickEffect(main, effect.category, effect.row);

    // Cleared, so that afterwards the written bytes hold only the upload.
    pedal.clearWritten();
    main.ui->btnUpload->click();
    // Timed from BenchDialogs' stamp of the confirmation to the click's return.
    const double measured = msSince(dialogs.confirmedAt);

    // The image on the line, then the pedal's answer.
    const qsizetype replyBytes = QByteArray("Upload OK: " + QByteArray::number(pedal.written().size()) + "\r\n").size();
    // With 5000 bytes written: 434.0 ms for the image plus 1.5 ms for the 17-byte answer, a floor
    // of about 435.5 ms.
    const double floor = lineMs(pedal.written().size()) + lineMs(replyBytes);
    figure("3. Upload",
           QStringLiteral("\"%1\" (%2 bytes, %3 written): confirm -> reply shown %4 ms; status \"%5\"")
               .arg(effect.name).arg(effect.bytes).arg(pedal.written().size()).arg(measured, 0, 'f', 1)
               .arg(main.ui->lblStatus->text().trimmed()),
           QStringLiteral("floor %1 ms (the image and the %2-byte answer at 115200 8N1)").arg(floor, 0, 'f', 1).arg(replyBytes),
           measured / floor, 1.1);
}

// Time to show: from show() until the window is exposed, after a closing.
double showOnce(QWidget &window, const std::function<void()> &show)
{
    // Closed and its events run first, so every show starts from a hidden window.
    window.close();
    QCoreApplication::processEvents();
    const auto start = Clock::now();
    show();
    if (!showAndWaitExposed(window))
        return -1;
    return msSince(start);
}

// Fills `made` with the same widgets as `window`, made directly: the same
// kinds, names, texts and places, under the same style sheet.
void makeLike(QWidget &made, const QWidget &window)
{
    made.setFixedSize(window.size());
    // Only direct children of the kinds tested are copied, and others are skipped. A QLabel is
    // also a QFrame, so QFrame is tested after it.
    for (QWidget *child : window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        QWidget *copy = nullptr;
        if (auto *slider = qobject_cast<QSlider *>(child)) {
            auto *bar = new QSlider(slider->orientation(), &made);
            bar->setRange(slider->minimum(), slider->maximum());
            copy = bar;
        } else if (qobject_cast<ParameterSwitch *>(child)) {
            copy = new ParameterSwitch(&made);
        } else if (auto *box = qobject_cast<QCheckBox *>(child)) {
            copy = new QCheckBox(box->text(), &made);
        } else if (auto *button = qobject_cast<QPushButton *>(child)) {
            copy = new QPushButton(button->text(), &made);
        } else if (auto *combo = qobject_cast<QComboBox *>(child)) {
            auto *list = new QComboBox(&made);
            for (int i = 0; i < combo->count(); ++i)
                list->addItem(combo->itemText(i));
            copy = list;
        } else if (auto *label = qobject_cast<QLabel *>(child)) {
            auto *text = new QLabel(label->text(), &made);
            text->setWordWrap(label->wordWrap());
            copy = text;
        } else if (auto *frame = qobject_cast<QFrame *>(child)) {
            auto *line = new QFrame(&made);
            line->setFrameStyle(frame->frameStyle());
            copy = line;
        }
        if (copy) {
            copy->setObjectName(child->objectName());
            copy->setGeometry(child->geometry());
            // isVisibleTo copies whether the child would show with its window, even while that
            // window is itself hidden.
            copy->setVisible(child->isVisibleTo(&window));
        }
    }
}

void benchParameterWindow()
{
    constexpr int kRuns = 20;
    sim::SimulatedPedal pedal;
    BenchDialogs dialogs;
    EditorApp app(pedal, dialogs);
    showAndWaitExposed(*app.formMain);
    // Set directly, without a pedal, so the window lays out this effect's controls.
    app.main.SelectedEffectName = QStringLiteral("Guitar Synth");  // the 24-control layout
    app.main.EffectOnPedal = true;
    TformFXParameters &window = *app.formFXParameters;

    // One top-level window kept, as the parameter window keeps its own; its
    // widgets made afresh at each showing, as the parameter window's are.
    QWidget byHandWindow(nullptr, window.windowFlags());
    byHandWindow.setStyleSheet(window.styleSheet());
    std::vector<double> built;
    std::vector<double> byHand;
    for (int run = 0; run < kRuns; ++run) {
        built.push_back(showOnce(window, [&] {
            window.show();
            // For the 24-control layout: (24 + 2) x 25 + 10 = 660.
            window.setClientHeight((static_cast<int>(app.fx.ControlCount) + 2) * 25 + 10);
        }));
        byHandWindow.close();
        // The previous run's widgets are deleted, so makeLike builds them afresh each run, as the
        // parameter window does.
        qDeleteAll(byHandWindow.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
        byHand.push_back(showOnce(byHandWindow, [&] { makeLike(byHandWindow, window); }));
    }
    const double builtMs = median(built);
    const double byHandMs = median(byHand);
    const int widgets = static_cast<int>(window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size());
    figure("7. Parameter window",
           QStringLiteral("24 controls, %1 widgets (%2 runs): show -> exposed median %3 ms, first %4 ms (goal also under 50 ms)")
               .arg(widgets).arg(kRuns).arg(builtMs, 0, 'f', 1).arg(built.front(), 0, 'f', 1),
           QStringLiteral("floor: the same widgets made by hand in one kept window, median %1 ms").arg(byHandMs, 0, 'f', 1),
           builtMs / std::max(byHandMs, 0.001), 1.3);

    // Dragging a pot: every position change sends one message.
    app.main.PedalEffectName = app.main.SelectedEffectName;
    app.formMain->menuConnectClick();
    QSlider *bar = window.PotTrackBars[0];
    pedal.clearWritten();
    const auto dragStart = Clock::now();
    // 1023 steps up and 1023 down, 2046 value changes in all. Below, the written bytes are divided
    // by 7, taking each message as 7 bytes.
    for (int position = 1; position <= 1023; ++position)
        bar->setValue(position);
    for (int position = 1022; position >= 0; --position)
        bar->setValue(position);
    const double dragMs = msSince(dragStart);
    const auto messages = pedal.written().size() / 7;
    std::printf("   pot dragged 0 -> 1023 -> 0: %lld set-parameter messages in %.1f ms; %.1f us host time per message\n",
                static_cast<long long>(messages), dragMs, dragMs * 1000.0 / std::max<qsizetype>(messages, 1));
}

}  // namespace

int main(int argc, char **argv)
{
    const auto mainStart = Clock::now();
    // With no display variable, the offscreen platform lets the bench run headless; a
    // QT_QPA_PLATFORM already set is left alone.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The editor makes its folders in the documents folder: keep them out of the real one.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));

    // Checked before any QApplication exists here: the child makes its own, and its ticks must not
    // be read as figure numbers.
    if (argc > 1 && qstrcmp(argv[1], "--startup") == 0)
        return runStartupChild(argc, argv, mainStart);

    QApplication application(argc, argv);
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    // Figure numbers given: only those.
    std::vector<int> only;
    for (int i = 1; i < argc; ++i)
        only.push_back(std::atoi(argv[i]));
    const auto wanted = [&only](int number) {
        return only.empty() || std::find(only.begin(), only.end(), number) != only.end();
    };
    if (wanted(1))
        benchStartup();
    if (wanted(2))
        benchSilentPedal();
    if (wanted(3))
        benchUpload();
    if (wanted(4))
        benchRequest();
    if (wanted(5))
        benchFirmwareRun();
    if (wanted(6)) {
        // Figure 6 also times the single huge line, which prints without a ratio.
        benchLog();
        benchHugeLine();
    }
    if (wanted(7))
        benchParameterWindow();
    if (wanted(8))
        benchLoadIR();
    std::printf("total bench time: %.1f s\n", msSince(mainStart) / 1000.0);
    return 0;
}
