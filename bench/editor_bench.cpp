// Measures the editor's start-up, its idle cost while a pedal stays silent, the
// log console, Load IR of large files, an effect upload, a Request and a firmware run at
// line rate, the parameter window and pot drags, against a simulated pedal.
//
//   kalven_bench                 all measurements
//   kalven_bench --startup KIND SPAWN_NS
//                                (internal) one start-up of KIND = editor|bare,
//                                timed from SPAWN_NS on the monotonic clock
#include "app/editor_app.h"
#include "bench/firmware_bench.h"
#include "editor/PrintConsole.h"
#include "editor/main.h"
#include "fx_parameters/FXParameters.h"
#include "pedal_sim/simulated_pedal.h"
#include "window_context/dialog_service.h"
#include "window_context/main_unit.h"
#include "window_context/resource_lines.h"
#include "ui_TformMain.h"
#include "ui_TformPrint.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QFile>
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
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC: comparable across processes

double msSince(Clock::time_point start, Clock::time_point end = Clock::now())
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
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
        messages << text;
        messageAt = Clock::now();
    }
    Answer confirm(const QString &text) override
    {
        messages << text;
        confirmedAt = Clock::now();
        return Answer::Yes;
    }
    void error(const QString &text) override { messages << QStringLiteral("error: ") + text; }
    QString openFile(const QString &, int) override { return file; }

    QStringList messages;
    Clock::time_point confirmedAt;
    Clock::time_point messageAt;
    QString file;  // what the file dialog answers
};

// Forwards to the simulated pedal, counting queue polls and stamping when a write returns.
class TimingDriver : public usb::Driver {
public:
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
        ++reads;
        return inner_.read(handle, buffer, toRead, received);
    }
    usb::Status write(usb::Handle handle, const std::uint8_t *buffer, std::uint32_t count,
                      std::uint32_t &written) override
    {
        const usb::Status status = inner_.write(handle, buffer, count, written);
        lastWriteReturned = Clock::now();
        bytesWritten += written;
        return status;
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

    Clock::time_point lastWriteReturned;
    std::uint64_t bytesWritten = 0;
    std::uint64_t queuePolls = 0;
    std::uint64_t reads = 0;

private:
    usb::Driver &inner_;
};

// Shows the window and returns once its first expose (and with it the first paint) was processed.
bool showAndWaitExposed(QWidget &window, int timeoutMs = 10000)
{
    window.show();
    const auto start = Clock::now();
    while (!(window.windowHandle() && window.windowHandle()->isExposed())) {
        if (msSince(start) > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Constructs and shows one window of the kind; returns ms from construction to exposed.
double startOnce(bool editor)
{
    const auto start = Clock::now();
    if (editor) {
        sim::SimulatedPedal pedal;
        BenchDialogs dialogs;
        EditorApp app(pedal, dialogs);
        if (!showAndWaitExposed(*app.formMain))
            return -1;
        return msSince(start);
    }
    QWidget bare;
    bare.resize(399, 480);
    if (!showAndWaitExposed(bare))
        return -1;
    return msSince(start);
}

// Child mode: one start-up, printed as "<ms since spawn> <ms since main()>".
int runStartupChild(int argc, char **argv, Clock::time_point mainStart)
{
    const bool editor = argc > 2 && qstrcmp(argv[2], "editor") == 0;
    const Clock::time_point spawned{Clock::duration{argc > 3 ? std::strtoll(argv[3], nullptr, 10) : 0}};
    QApplication application(argc, argv);
    double shownFromMain = -1;
    {
        std::unique_ptr<sim::SimulatedPedal> pedal;
        std::unique_ptr<BenchDialogs> dialogs;
        std::unique_ptr<EditorApp> app;
        QWidget *window = nullptr;
        std::unique_ptr<QWidget> bare;
        if (editor) {
            pedal = std::make_unique<sim::SimulatedPedal>();
            dialogs = std::make_unique<BenchDialogs>();
            app = std::make_unique<EditorApp>(*pedal, *dialogs);
            window = app->formMain.get();
        } else {
            bare = std::make_unique<QWidget>();
            bare->resize(399, 480);
            window = bare.get();
        }
        if (showAndWaitExposed(*window))
            shownFromMain = msSince(mainStart);
        const auto now = Clock::now();
        std::printf("%.3f %.3f\n", shownFromMain < 0 ? -1.0 : msSince(spawned, now), shownFromMain);
        std::fflush(stdout);
    }
    return shownFromMain < 0 ? 1 : 0;
}

struct StartupSample {
    double fromSpawn = -1;
    double fromMain = -1;
};

StartupSample spawnStartup(const char *kind)
{
    QProcess child;
    const auto spawned = Clock::now();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--startup"), QString::fromLatin1(kind),
                 QString::number(qlonglong(spawned.time_since_epoch().count()))});
    StartupSample sample;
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
    constexpr int kRuns = 5;
    // Separate processes, alternating, so both kinds pay the process start-up.
    std::vector<double> spawnEditor, spawnBare, mainEditor, mainBare;
    for (int i = 0; i < kRuns; ++i) {
        const StartupSample bare = spawnStartup("bare");
        const StartupSample editor = spawnStartup("editor");
        spawnBare.push_back(bare.fromSpawn), mainBare.push_back(bare.fromMain);
        spawnEditor.push_back(editor.fromSpawn), mainEditor.push_back(editor.fromMain);
    }
    std::printf("1a. Start-up, process spawn -> window exposed (%d runs each): editor median %.1f ms, first %.1f ms"
                " | bare QWidget median %.1f ms, first %.1f ms\n",
                kRuns, median(spawnEditor), spawnEditor[0], median(spawnBare), spawnBare[0]);
    std::printf("1b. Start-up, main() first line -> window exposed:             editor median %.1f ms, first %.1f ms"
                " | bare QWidget median %.1f ms, first %.1f ms\n",
                median(mainEditor), mainEditor[0], median(mainBare), mainBare[0]);

    // In this process (QApplication already up): construction -> exposed.
    std::vector<double> inEditor, inBare;
    for (int i = 0; i < kRuns; ++i) {
        inBare.push_back(startOnce(false));
        inEditor.push_back(startOnce(true));
    }
    std::printf("1c. Window construction -> exposed, same process (%d runs each): editor median %.1f ms, first %.1f ms"
                " | bare QWidget median %.1f ms, first %.1f ms\n",
                kRuns, median(inEditor), inEditor[0], median(inBare), inBare[0]);
}

void benchSilentPedal()
{
    sim::SimulatedPedal pedal;
    TimingDriver driver(pedal);
    BenchDialogs dialogs;
    EditorApp app(driver, dialogs);
    showAndWaitExposed(*app.formMain);
    app.formMain->menuConnectClick();
    if (!pedal.isOpen()) {
        std::printf("2. Silent pedal: could not connect\n");
        return;
    }
    pedal.setSilent(true);
    QTimer::singleShot(2000, Qt::PreciseTimer, app.formMain.get(), [&app] { app.formMain->menuDisconnectClick(); });

    const std::uint64_t pollsBefore = driver.queuePolls;
    const double cpuStart = cpuMs();
    const auto wallStart = Clock::now();
    const bool replied = app.exchange.begin()->WaitForReply();
    const double wall = msSince(wallStart);
    const double cpu = cpuMs() - cpuStart;
    std::printf("2. Silent pedal wait: CPU %.1f ms over %.1f ms wall = %.1f %% of one core"
                " (%llu queue polls, %.0f/s; wait returned %s)\n",
                cpu, wall, 100.0 * cpu / wall, static_cast<unsigned long long>(driver.queuePolls - pollsBefore),
                (driver.queuePolls - pollsBefore) * 1000.0 / wall, replied ? "true" : "false");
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
    app.formPrint->ui->btnClear->click();
    QCoreApplication::processEvents();
    LogRun run;
    const auto start = Clock::now();
    while (run.lines < lines.size() && msSince(start) < budgetMs) {
        const auto chunkStart = Clock::now();
        const int end = std::min<int>(run.lines + kChunk, lines.size());
        for (; run.lines < end; ++run.lines)
            app.PrintLog(lines[run.lines]);
        const double usPerLine = msSince(chunkStart) * 1000.0 / kChunk;
        if (run.firstChunkUsPerLine == 0)
            run.firstChunkUsPerLine = usPerLine;
        run.lastChunkUsPerLine = usPerLine;
    }
    QCoreApplication::processEvents();  // the repaint, when shown
    run.ms = msSince(start);
    return run;
}

void printLogRun(const char *label, const LogRun &run, int wanted)
{
    std::printf("%s %d lines: %.1f ms (%.2f us/line; first 1000 lines %.2f us/line, last 1000 %.2f us/line)%s\n",
                label, run.lines, run.ms, run.ms * 1000.0 / std::max(run.lines, 1), run.firstChunkUsPerLine,
                run.lastChunkUsPerLine, run.lines < wanted ? " [stopped early: time budget spent]" : "");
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

    const LogRun hidden = appendLog(app, lines, kBudgetMs);
    app.formPrint->ui->CheckBox1->setChecked(true);
    showAndWaitExposed(*app.formPrint);
    const LogRun scrolled = appendLog(app, lines, kBudgetMs);
    printLogRun("3a. Log, console hidden:                ", hidden, kLines);
    printLogRun("3b. Log, console shown, auto-scroll on: ", scrolled, kLines);
}

// One line as long as Load IR's hex of a whole file, with the console shown.
void benchHugeLine()
{
    sim::SimulatedPedal pedal;
    BenchDialogs dialogs;
    EditorApp app(pedal, dialogs);
    app.formPrint->ui->CheckBox1->setChecked(true);
    showAndWaitExposed(*app.formPrint);
    for (qsizetype chars : {qsizetype(2) << 20, qsizetype(20) << 20}) {
        const QString line(chars, QLatin1Char('A'));
        app.formPrint->ui->btnClear->click();
        const auto start = Clock::now();
        app.PrintLog(line);
        QCoreApplication::processEvents();
        app.formPrint->repaint();
        std::printf("3c. Log, one line of %lld characters, console shown: %.1f ms\n", static_cast<long long>(chars),
                    msSince(start));
    }
}

// A 24-bit mono WAV file of `bytes` bytes, samples of both signs.
QByteArray makeWav(qsizetype bytes)
{
    const auto le32 = [](QByteArray &out, quint32 v) {
        for (int i = 0; i < 4; ++i)
            out += char(v >> (8 * i) & 0xFF);
    };
    const qsizetype data = (bytes - 44) / 3 * 3;
    QByteArray file("RIFF");
    le32(file, quint32(36 + data));
    file += QByteArray("WAVEfmt \x10\0\0\0\x01\0\x01\0", 16);
    le32(file, 48000);
    le32(file, 48000 * 3);
    file += QByteArray("\x03\0\x18\0data", 8);
    le32(file, quint32(data));
    quint32 state = 1;
    for (qsizetype i = 0; i < data; ++i) {
        state = state * 1664525u + 1013904223u;
        file += char(state >> 24);
    }
    return file;
}

void benchLoadIR()
{
    QTemporaryDir dir;
    for (qsizetype bytes : {qsizetype(1) << 20, qsizetype(10) << 20}) {
        const QString path = dir.filePath(QStringLiteral("ir.wav"));
        QFile file(path);
        const QByteArray wav = makeWav(bytes);
        if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size()) {
            std::printf("5. Load IR: could not write %s\n", qPrintable(path));
            return;
        }
        file.close();

        sim::SimulatedPedal pedal;
        BenchDialogs dialogs;
        dialogs.file = path;
        EditorApp app(pedal, dialogs);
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
        if (found.isEmpty()) {
            std::printf("5. Load IR: effect not found\n");
            return;
        }
        effects->setCurrentItem(found.first());
        emit effects->itemClicked(found.first());
        QCoreApplication::processEvents();

        const auto start = Clock::now();
        main.menuLoadIR->trigger();
        const double toBox = msSince(start, dialogs.messageAt);
        QCoreApplication::processEvents();  // the console catches up and repaints
        app.formPrint->repaint();
        std::printf("5. Load IR, %lld-byte 24-bit file, console shown: %.1f ms to the closing box, %.1f ms with the"
                    " console painted (%s)\n",
                    static_cast<long long>(wav.size()), toBox, msSince(start),
                    app.main.IRProgramHex.isEmpty() ? "refused" : "loaded");
    }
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
                const qsizetype bytes = program.isEmpty() ? 0 : program[0].size() / 2;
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
// can not be faster than: the pause before the reply, the reply's time on the
// line and the pause after every read the loop makes.
void benchRequest()
{
    constexpr int kSynthesis = 2;
    constexpr double kPauseBeforeReplyMs = 200;
    constexpr double kPauseAfterReadMs = 10;
    const QString name = QStringLiteral("Guitar Synth");
    const QStringList effects = LoadResourceText(EffectResourceName(MainUnit::CategoryNames[kSynthesis]));
    const int row = static_cast<int>(effects.indexOf(name));
    if (row < 0) {
        std::printf("7. Request: \"%s\" not in the catalogue\n", qPrintable(name));
        return;
    }
    LineRateRig rig;
    sim::SimulatedPedal &pedal = rig.pedal;
    TimingDriver &driver = rig.driver;
    EditorApp &app = rig.app;
    TformMain &main = *app.formMain;
    pickEffect(main, kSynthesis, row);
    main.ui->btnUpload->click();
    main.ui->btnOpenEffect->click();
    QCoreApplication::processEvents();

    const int controls = static_cast<int>(app.fx.ControlCount);
    const qsizetype replyBytes =
        pedal.effect().handle(QByteArray("\x02", 1) + char(controls)).value_or(QByteArray()).size();
    driver.reads = 0;
    const auto start = Clock::now();
    main.ui->btnRequest->click();
    const double measured = msSince(start);

    const double lineMs = replyBytes * 1000.0 / 11520.0;
    const double pausesMs = kPauseAfterReadMs * double(driver.reads);
    const double floor = kPauseBeforeReplyMs + lineMs + pausesMs;
    std::printf("7. Request \"%s\" (%d controls, reply %lld bytes, %llu reads): click -> values shown %.1f ms;"
                " floor %.1f ms (200 ms pause + %.1f ms reply line time + %llu x 10 ms read pauses);"
                " ratio %.3f (goal <= 1.1)\n",
                qPrintable(name), controls, static_cast<long long>(replyBytes),
                static_cast<unsigned long long>(driver.reads), measured, floor, lineMs,
                static_cast<unsigned long long>(driver.reads), measured / floor);
    // The simulated pedal queues a reply whole, at once: its line time passes
    // inside the 200 ms pause, as a real pedal's would, since it answers at once.
    const double overlapped = kPauseBeforeReplyMs + pausesMs;
    std::printf("   reply line time inside the pause: floor %.1f ms; ratio %.3f\n", overlapped,
                measured / overlapped);
}

void benchUpload()
{
    const LargestEffect effect = findLargestEffect();
    if (effect.category < 0) {
        std::printf("4. Upload: no effect program found\n");
        return;
    }
    LineRateRig rig;
    sim::SimulatedPedal &pedal = rig.pedal;
    TimingDriver &driver = rig.driver;
    BenchDialogs &dialogs = rig.dialogs;
    TformMain &main = *rig.app.formMain;
    pickEffect(main, effect.category, effect.row);

    pedal.clearWritten();
    driver.bytesWritten = 0;
    const auto clickStart = Clock::now();
    main.ui->btnUpload->click();
    const double handlerMs = msSince(clickStart);

    const double measured = msSince(dialogs.confirmedAt, driver.lastWriteReturned);
    const double limit = effect.bytes * 1000.0 / 11520.0;
    std::printf("4. Upload \"%s\" (%lld bytes, %lld written): confirm -> last byte written %.1f ms;"
                " line-rate limit at 115200 8N1 %.1f ms; ratio %.3f\n",
                qPrintable(effect.name), static_cast<long long>(effect.bytes),
                static_cast<long long>(pedal.written().size()), measured, limit, measured / limit);
    std::printf("   whole upload handler (click -> reply shown) %.1f ms; status \"%s\"\n", handlerMs,
                qPrintable(main.ui->lblStatus->text().trimmed()));
}

// Time to show: from show() until the window is exposed, after a closing.
double showOnce(QWidget &window, const std::function<void()> &show)
{
    window.close();
    QCoreApplication::processEvents();
    const auto start = Clock::now();
    show();
    if (!showAndWaitExposed(window))
        return -1;
    return msSince(start);
}

void benchParameterWindow()
{
    constexpr int kRuns = 20;
    sim::SimulatedPedal pedal;
    BenchDialogs dialogs;
    EditorApp app(pedal, dialogs);
    showAndWaitExposed(*app.formMain);
    app.main.SelectedEffectName = QStringLiteral("Guitar Synth");  // the 24-control layout
    app.main.EffectOnPedal = true;
    TformFXParameters &window = *app.formFXParameters;

    QWidget empty(nullptr, window.windowFlags());
    empty.setFixedSize(499, (24 + 2) * 25 + 10);
    std::vector<double> built;
    std::vector<double> bare;
    for (int run = 0; run < kRuns; ++run) {
        built.push_back(showOnce(window, [&] {
            window.show();
            window.setClientHeight((static_cast<int>(app.fx.ControlCount) + 2) * 25 + 10);
        }));
        bare.push_back(showOnce(empty, [&] { empty.show(); }));
    }
    const double builtMs = median(built);
    const double bareMs = median(bare);
    std::printf("5. Parameter window, 24 controls (%d runs each): show -> exposed median %.1f ms, first %.1f ms;"
                " empty window of the same size median %.1f ms; ratio %.2f (goal <= 3, under 50 ms)\n",
                kRuns, builtMs, built.front(), bareMs, builtMs / std::max(bareMs, 0.001));

    // Dragging a pot: every position change sends one message.
    app.main.PedalEffectName = app.main.SelectedEffectName;
    app.formMain->menuConnectClick();
    QSlider *bar = window.PotTrackBars[0];
    pedal.clearWritten();
    const auto dragStart = Clock::now();
    for (int position = 1; position <= 1023; ++position)
        bar->setValue(position);
    for (int position = 1022; position >= 0; --position)
        bar->setValue(position);
    const double dragMs = msSince(dragStart);
    const auto messages = pedal.written().size() / 7;
    std::printf("6. Pot dragged 0 -> 1023 -> 0: %lld set-parameter messages in %.1f ms; %.1f us host time per message\n",
                static_cast<long long>(messages), dragMs, dragMs * 1000.0 / std::max<qsizetype>(messages, 1));
}

}  // namespace

int main(int argc, char **argv)
{
    const auto mainStart = Clock::now();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The editor makes its folders in the documents folder: keep them out of the real one.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));

    if (argc > 1 && qstrcmp(argv[1], "--startup") == 0)
        return runStartupChild(argc, argv, mainStart);

    QApplication application(argc, argv);
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    benchStartup();
    benchSilentPedal();
    benchLog();
    benchHugeLine();
    benchLoadIR();
    benchUpload();
    benchRequest();
    benchFirmwareRun();
    benchParameterWindow();
    std::printf("total bench time: %.1f s\n", msSince(mainStart) / 1000.0);
    return 0;
}
