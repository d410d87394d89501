#include "protocol/firmware_chunks.h"
#include "support/bootloader_bytes.h"
#include "support/editor_fixture.h"
#include "ui_TformFirmwareUpgrade.h"
#include "support/test_bytes.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QResource>
#include <QScopeGuard>
#include <QTimer>

#include <cctype>

using Fault = sim::Bootloader::Fault;
using Kind = ScriptedDialogs::Kind;

namespace {

const QString kComplete = QStringLiteral("Firmware Upgrade Complete, device will now restart");


QByteArray joined(const std::vector<QByteArray> &steps, size_t count)
{
    QByteArray all;
    for (size_t i = 0; i < count && i < steps.size(); ++i)
        all += steps[i];
    return all;
}

// The editor greeted the bootloader in Upgrade Mode (its step 1) and opened the window.
class FirmwareWindowTest : public EditorTest {
protected:
    void SetUp() override
    {
        start();
        pedal.setBootloaderMode(true);
        main().menuFirmwareUpgradeMode->trigger();
        main().menuConnect->trigger();
        ASSERT_EQ(dialogs.texts(), QStringList{"Connection to bootloader succeeded"});
        main().menuStartFirmwareUpgrade->trigger();
        ASSERT_TRUE(window().isVisible());
        pedal.clearWritten();
        dialogs.clear();
    }

    TformFirmwareUpgrade &window() { return *app->formFirmwareUpgrade; }
    Ui::TformFirmwareUpgrade &form() { return *window().ui; }

    void choose(const QString &item) { form().cmbFirmwareChoose->setCurrentIndex(form().cmbFirmwareChoose->findText(item)); }
    void clickUpgrade() { QTest::mouseClick(form().btnUpgradeFirmware, Qt::LeftButton); }
};

struct CarriedImage {
    const char *item;
    int revision;
    QStringList windowLines;
    int chunks;
    QStringList lastChunkLines;
    const char *lastChunkWire;  // its address field and count byte
};

void PrintTo(const CarriedImage &c, std::ostream *out)
{
    *out << c.item;
}

class CarriedImageTest : public FirmwareWindowTest, public testing::WithParamInterface<CarriedImage> {
};

TEST_P(CarriedImageTest, FlashesThroughTheBootloader)
{
    const CarriedImage &c = GetParam();
    const QByteArray image = resource(QString::fromLatin1(c.item).toLower());
    choose(QString::fromLatin1(c.item));
    EXPECT_EQ(app->firmware.HardwareRevision, c.revision);
    EXPECT_EQ(log().last(), QString::fromLatin1(c.item));

    // The box comes before Go: the flash is written, the pedal not yet started.
    QByteArray sentAtTheBox;
    dialogs.shownForMs = [](const QString &) { return 1; };
    dialogs.whileShown = [&](const QString &) { sentAtTheBox = pedal.written(); };
    clickUpgrade();

    const std::vector<QByteArray> steps = sim_test::imageRun(image, c.revision);
    EXPECT_EQ(pedal.written(), sim_test::resync() + joined(steps, steps.size()));
    EXPECT_TRUE(pedal.written().contains(QByteArray::fromHex("31CE") + QByteArray::fromHex(c.lastChunkWire)));
    EXPECT_EQ(sentAtTheBox, sim_test::resync() + joined(steps, steps.size() - 2));
    const sim::Bootloader &loader = pedal.bootloader();
    EXPECT_EQ(loader.flash(0x08000000, std::uint32_t(image.size())), image);
    EXPECT_EQ(loader.flash(0x0801FC00, 8), QByteArray(1, char(c.revision)) + QByteArray(7, '\0'));
    EXPECT_EQ(loader.goAddress(), 0x08000000u);

    EXPECT_EQ(dialogs.texts(), QStringList{kComplete});
    EXPECT_FALSE(form().btnUpgradeFirmware->isEnabled());
    EXPECT_TRUE(form().cmbFirmwareChoose->isEnabled());
    EXPECT_EQ(form().ProgressBar1->maximum(), c.chunks);
    EXPECT_EQ(form().ProgressBar1->value(), c.chunks - 1);

    const QStringList lines = log();
    for (const QString &line : c.windowLines)
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    const QString text = lines.join(QLatin1Char('|'));
    EXPECT_TRUE(text.contains(c.lastChunkLines.join(QLatin1Char('|')))) << c.lastChunkLines.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Images, CarriedImageTest,
    testing::Values(
        CarriedImage{"Firmware_4", 4,
                     {"num of bytes read: 24296", "num of chunks: 94", "num of byte last chunk: 232",
                      "num of bytes last chunk: 232", "Address: 0801FC00", "address checksum: F5"},
                     95,
                     {"Address: 08005E00", "address checksum: 56", "num of bytes received: 1", "received: 79", "ACK",
                      "SEND N BYTE + DATA + CHECKSUM", "N_byte: E7", "chunk size: 232"},
                     "08 00 5E 00 56 E7"},
        CarriedImage{"Firmware_5", 5,
                     {"num of bytes read: 27164", "num of chunks: 106", "num of byte last chunk: 28",
                      "num of bytes last chunk: 28"},
                     107,
                     {"Address: 08006A00", "address checksum: 62", "num of bytes received: 1", "received: 79", "ACK",
                      "SEND N BYTE + DATA + CHECKSUM", "N_byte: 1B", "chunk size: 28"},
                     "08 00 6A 00 62 1B"}),
    [](const testing::TestParamInfo<CarriedImage> &info) { return std::string(info.param.item); });

const QString kGone = QStringLiteral("FT_GetQueueStatus - General IO error...");
const QString kAdvice = QStringLiteral("Put the pedal into its bootloader again, then choose Disconnect and Connect "
                                       "with Upgrade Mode on, and start the upgrade again.");
const QString kNotErased = "The bootloader does not answer, so nothing was erased or written. " + kAdvice;
// An earlier attempt sent the erase; none has written the whole image since.
const QString kNotErasedThisTime =
    "The bootloader does not answer, so this attempt erased and wrote nothing. An earlier attempt began to erase and "
    "rewrite the pedal's flash, though, so it may hold only part of a firmware until an upgrade runs to the end. " +
    kAdvice;
const QString kAllWritten = QStringLiteral("Every block of the firmware was written and acknowledged, ");
const QString kMayHaveRestarted =
    QStringLiteral(" The pedal may already have restarted with its new firmware; switch it off and on to be sure.");

QString stays(const QString &step)
{
    return "The firmware upgrade failed at " + step + ". The pedal stays in its bootloader; you can start the "
           "upgrade again.";
}

QString partlyWritten(const QString &step)
{
    return "The firmware upgrade failed at " + step + ", and the bootloader no longer answers, so the pedal's "
           "flash may be erased or only partly written. " + kAdvice;
}

QString goNotTaken(const QString &step)
{
    return kAllWritten + "but the firmware upgrade failed at " + step + " and the bootloader no longer answers. "
           "Switch the pedal off and on to start its new firmware.";
}

const QString kLostAtTheGoAddress =
    kAllWritten + "and all of the go command was sent, but the link to the pedal was lost before the answer to the "
                  "go address came. The pedal may have restarted with its new firmware or may still wait in its "
                  "bootloader; switch it off and on to start its new firmware.";

// How a run ends, what the box says, and what the next click brings.
struct Ending {
    const char *name;
    const char *item;
    int step;  // 0: no fault, the first run completes
    Fault fault;
    QStringList boxes;    // every box of the first run, in order
    bool buttonAfter;     // the Upgrade button enabled after it
    enum Retry {
        Again,          // the next click flashes the image
        AdviceFollowed, // bootloader again, Disconnect, Connect, Upgrade: flashed
        NoRun,          // the button rests: the flash holds the whole image, the pedal needs only a restart
    } retry;
    bool reconnect = false;   // Disconnect and Connect before the next click, though the box does not ask for it
    QByteArray leftInside{};  // what another program left the bootloader inside
    bool upgradeModeOff = false;  // switched off after the bootloader Connect
    int driverBoxMs = 0;      // how long the user takes to dismiss a driver's box
    // Before the advice, another click, which meets triedFault at triedStep
    // (0: none), erases nothing and shows triedBoxes; none when they are empty.
    QStringList triedBoxes{};
    int triedStep = 0;
    Fault triedFault = Fault::nack;
};

void PrintTo(const Ending &e, std::ostream *out)
{
    *out << e.name;
}

class FirmwareEndingTest : public FirmwareWindowTest, public testing::WithParamInterface<Ending> {
protected:
    void expectFlashed(const QByteArray &image, int revision)
    {
        EXPECT_EQ(dialogs.texts(), QStringList{kComplete});
        EXPECT_EQ(pedal.bootloader().flash(0x08000000, std::uint32_t(image.size())), image);
        EXPECT_EQ(pedal.bootloader().flash(0x0801FC00, 8), QByteArray(1, char(revision)) + QByteArray(7, '\0'));
        EXPECT_EQ(pedal.bootloader().goAddress(), 0x08000000u);
    }
};

// Each ending through the window, with the fault injected at its step, and
// the next click as the box's words lead the user to it.
TEST_P(FirmwareEndingTest, TheBoxSaysWhatIsKnownAndTheNextClickFollowsIt)
{
    const Ending &e = GetParam();
    const QString item = QString::fromLatin1(e.item);
    const int revision = item.right(1).toInt();
    const QByteArray image = resource(item.toLower());
    const std::vector<QByteArray> steps = sim_test::imageRun(image, revision);
    for (const char byte : e.leftInside)
        pedal.bootloader().feed(std::uint8_t(byte));
    if (e.upgradeModeOff) {
        main().menuFirmwareUpgradeMode->trigger();
        ASSERT_FALSE(app->main.FirmwareUpgradeMode);
    }
    choose(item);
    dialogs.shownForMs = [&e](const QString &text) {
        return text.startsWith(QLatin1String("FT_")) ? e.driverBoxMs : 0;
    };

    if (e.step) {
        pedal.bootloader().failAt(e.step, e.fault);
        clickUpgrade();
        EXPECT_EQ(dialogs.texts(), e.boxes);
        EXPECT_EQ(form().btnUpgradeFirmware->isEnabled(), e.buttonAfter);
        EXPECT_TRUE(form().cmbFirmwareChoose->isEnabled());
        EXPECT_FALSE(app->exchange.busy());
        // The resync before the erase fails no step.
        EXPECT_EQ(log().filter(QStringLiteral("Upgrade stopped: no ACK for ")).size(), e.step > 2 ? 1 : 0);
        // Nothing follows Go's address once all of it went out unrefused.
        const int goAddressStep = 2 + int(steps.size());
        if (e.retry == Ending::NoRun && e.step == goAddressStep)
            EXPECT_EQ(pedal.written(), sim_test::resync() + joined(steps, steps.size()));
        else
            EXPECT_FALSE(pedal.bootloader().goAddress());
        // Nothing is tried after the byte the link dropped at: the resync
        // counts only the bytes that went out, and none follows.
        if (e.fault == Fault::dropOffBus) {
            EXPECT_EQ(pedal.written(), sim_test::resync() + joined(steps, size_t(e.step - 2)));
            EXPECT_EQ(log().filter(QStringLiteral("RESYNC: ")),
                      QStringList{e.step == 2 ? "RESYNC: no refusal from the bootloader after 2 bytes"
                                              : "RESYNC: bootloader waits for a command (refused after 2 bytes)"});
        }
        dialogs.clear();
    }

    const auto reconnect = [&] {
        main().menuDisconnect->trigger();
        main().menuConnect->trigger();
        EXPECT_TRUE(log().contains(QStringLiteral("received Byte: 1F")));
        EXPECT_EQ(dialogs.texts(), QStringList{"Connection to bootloader succeeded"});
        dialogs.clear();
    };
    switch (e.retry) {
    case Ending::Again:
        if (e.reconnect)
            reconnect();
        break;
    case Ending::AdviceFollowed:
        if (!e.triedBoxes.isEmpty()) {
            if (e.reconnect)
                reconnect();
            if (e.triedStep)
                pedal.bootloader().failAt(e.triedStep, e.triedFault);
            const QByteArray flash = pedal.bootloader().flash();
            clickUpgrade();
            EXPECT_EQ(dialogs.texts(), e.triedBoxes);
            EXPECT_EQ(pedal.bootloader().flash(), flash);
            EXPECT_TRUE(form().btnUpgradeFirmware->isEnabled());
            dialogs.clear();
        }
        pedal.setDevices({sim::defaultPedalDevice()});
        pedal.setBootloaderMode(true);
        main().menuDisconnect->trigger();
        main().menuConnect->trigger();
        EXPECT_EQ(dialogs.texts(), QStringList{"Connection to bootloader succeeded"});
        dialogs.clear();
        break;
    case Ending::NoRun:
        // Every block and the record are in the flash; a click sends nothing.
        EXPECT_EQ(pedal.bootloader().flash(0x08000000, std::uint32_t(image.size())), image);
        EXPECT_EQ(pedal.bootloader().flash(0x0801FC00, 8), QByteArray(1, char(revision)) + QByteArray(7, '\0'));
        pedal.clearWritten();
        clickUpgrade();
        EXPECT_TRUE(pedal.written().isEmpty());
        EXPECT_TRUE(dialogs.texts().isEmpty());
        return;
    }
    pedal.clearWritten();
    clickUpgrade();
    expectFlashed(image, revision);
    EXPECT_TRUE(pedal.written().endsWith(joined(steps, steps.size())));
    EXPECT_FALSE(form().btnUpgradeFirmware->isEnabled());
    EXPECT_FALSE(log().filter(QStringLiteral("RESYNC: bootloader waits for a command")).isEmpty());
}

// Steps of Firmware_4 after the sync (1): the resync 2, erase 3-4, chunk i
// 5+3i to 7+3i, the record 290-292, go 293-294. Of Firmware_5: chunk 50 is
// 152-154.
INSTANTIATE_TEST_SUITE_P(
    Faults, FirmwareEndingTest,
    testing::Values(
        Ending{"refused erase command", "Firmware_4", 3, Fault::nack, {stays("the erase command")}, true,
               Ending::Again},
        // It waits for an address: the next erase would be taken for one.
        Ending{"lost answer at a write command", "Firmware_4", 8, Fault::silence,
               {stays("the write command for chunk 2 of 95")}, true, Ending::Again},
        Ending{"then Disconnect and Connect", "Firmware_4", 8, Fault::silence,
               {stays("the write command for chunk 2 of 95")}, true, Ending::Again, true},
        Ending{"left inside a write command", "Firmware_4", 0, Fault::nack, {}, true, Ending::Again, false,
               QByteArray::fromHex("31CE 0800")},
        Ending{"refused go address", "Firmware_4", 294, Fault::nack, {kComplete, stays("the go address")}, true,
               Ending::Again},
        // Nothing erased yet: the bootloader is gone, the flash as it was.
        Ending{"unplugged at the erase command", "Firmware_4", 3, Fault::dropOffBus, {kGone, kNotErased}, true,
               Ending::AdviceFollowed},
        // The pedal left its bootloader in the middle: the resync finds none,
        // and a click before the advice erases nothing of a flash that is no
        // longer as it was.
        Ending{"left the bootloader at chunk 50", "Firmware_5", 154, Fault::leave,
               {partlyWritten("the data of chunk 50 of 107")}, true, Ending::AdviceFollowed, false, {}, false, 0,
               {kNotErasedThisTime}},
        // Refused with the flash half written; the next attempt's bootloader
        // leaves at its erase command (the resync after the refusal is step
        // 158; a Connect adds the refused sync and its resync).
        Ending{"refused chunk 51, then left at the erase command", "Firmware_4", 157, Fault::nack,
               {stays("the data of chunk 51 of 95")}, true, Ending::AdviceFollowed, false, {}, false, 0,
               {kNotErasedThisTime}, 160, Fault::leave},
        Ending{"refused chunk 51, reconnected, then left at the erase command", "Firmware_4", 157, Fault::nack,
               {stays("the data of chunk 51 of 95")}, true, Ending::AdviceFollowed, true, {}, false, 0,
               {kNotErasedThisTime}, 162, Fault::leave},
        Ending{"unplugged at chunk 2", "Firmware_4", 10, Fault::dropOffBus,
               {kGone, partlyWritten("the data of chunk 2 of 95")}, true, Ending::AdviceFollowed},
        // All written; the go address never went out.
        Ending{"left the bootloader at the go command", "Firmware_4", 293, Fault::leave,
               {kComplete, goNotTaken("the go command")}, false, Ending::NoRun},
        Ending{"unplugged at the go command", "Firmware_4", 293, Fault::dropOffBus,
               {kComplete, kGone, goNotTaken("the go command")}, false, Ending::NoRun},
        // All of Go sent: the jump may have been taken.
        Ending{"lost answer to the go address", "Firmware_4", 294, Fault::silence,
               {kComplete, kAllWritten + "but the answer to the go address did not come." + kMayHaveRestarted}, false,
               Ending::NoRun},
        Ending{"other byte for the go address", "Firmware_4", 294, Fault::otherByte,
               {kComplete, kAllWritten + "but the answer to the go address was the byte 00, not an acknowledgement." +
                               kMayHaveRestarted},
               false, Ending::NoRun},
        Ending{"unplugged at the go address", "Firmware_4", 294, Fault::dropOffBus,
               {kComplete, kGone, kLostAtTheGoAddress}, false, Ending::NoRun},
        // The driver's box dismissed after the answer's time limit: the link
        // is lost by the driver's word all the same.
        Ending{"unplugged at the go address, its box left open", "Firmware_4", 294, Fault::dropOffBus,
               {kComplete, kGone, kLostAtTheGoAddress}, false, Ending::NoRun, false, {}, false, 1500},
        Ending{"unplugged at the resync, its box left open", "Firmware_4", 2, Fault::dropOffBus,
               {kGone, kNotErased}, true, Ending::AdviceFollowed, false, {}, false, 1500},
        // The run talks to the bootloader the link was greeted as.
        Ending{"Upgrade Mode switched off", "Firmware_5", 0, Fault::nack, {}, true, Ending::Again, false, {}, true},
        Ending{"Upgrade Mode switched off, refused chunk 3", "Firmware_5", 13, Fault::nack,
               {stays("the data of chunk 3 of 107")}, true, Ending::Again, false, {}, true}),
    [](const testing::TestParamInfo<Ending> &info) {
        std::string id;
        for (const char c : std::string(info.param.name)) {
            if (std::isalnum(static_cast<unsigned char>(c)))
                id += c;
        }
        return id;
    });

// The box's advice, followed: into the bootloader again, Disconnect and
// Connect, and the next run flashes the image.
TEST_F(FirmwareWindowTest, ABootloaderThatDoesNotAnswerIsNotErasedAndTheAdviceWorks)
{
    const QByteArray image = resource(QStringLiteral("firmware_5"));
    choose(QStringLiteral("Firmware_5"));
    pedal.setSilent(true);
    clickUpgrade();
    EXPECT_EQ(dialogs.texts(Kind::Error),
              QStringList{"The bootloader does not answer, so nothing was erased or written. Put the pedal into its "
                          "bootloader again, then choose Disconnect and Connect with Upgrade Mode on, and start the "
                          "upgrade again."});
    EXPECT_FALSE(pedal.written().isEmpty());
    EXPECT_FALSE(pedal.written().contains(QByteArray::fromHex("43BC")));
    EXPECT_TRUE(form().btnUpgradeFirmware->isEnabled());

    pedal.setSilent(false);
    pedal.setBootloaderMode(true);
    dialogs.clear();
    main().menuDisconnect->trigger();
    main().menuConnect->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{"Connection to bootloader succeeded"});
    dialogs.clear();
    clickUpgrade();
    EXPECT_EQ(dialogs.texts(), QStringList{kComplete});
    EXPECT_EQ(pedal.bootloader().flash(0x08000000, std::uint32_t(image.size())), image);
    EXPECT_EQ(pedal.bootloader().goAddress(), 0x08000000u);
}

TEST_F(FirmwareWindowTest, RunHoldsThePedalTheControlsAndTheConnectionUntilItEnds)
{
    const std::vector<QAction *> locked = {main().menuScan, main().menuConnect, main().menuDisconnect,
                                           main().menuFirmwareUpgradeMode, main().menuStartFirmwareUpgrade};
    std::vector<bool> before;
    for (const QAction *item : locked)
        before.push_back(item->isEnabled());
    ASSERT_EQ(before, (std::vector<bool>{false, false, true, true, true}));

    pedal.bootloader().failAt(10, Fault::nack);  // ends the run at chunk 2
    bool buttonEnabled = true;
    bool choiceEnabled = true;
    std::vector<bool> during;
    QByteArray sentBeforeSecondClick;
    QTimer::singleShot(5, &window(), [&] {
        buttonEnabled = form().btnUpgradeFirmware->isEnabled();
        choiceEnabled = form().cmbFirmwareChoose->isEnabled();
        for (const QAction *item : locked)
            during.push_back(item->isEnabled());
        sentBeforeSecondClick = pedal.written();
        window().btnUpgradeFirmwareClick();
        ui().btnUpload->setEnabled(true);
        main().btnUploadClick();
        for (QAction *item : locked)
            item->trigger();
        EXPECT_EQ(pedal.written(), sentBeforeSecondClick);
    });
    choose(QStringLiteral("Firmware_4"));
    clickUpgrade();
    EXPECT_FALSE(buttonEnabled);
    EXPECT_FALSE(choiceEnabled);
    EXPECT_EQ(during, std::vector<bool>(locked.size(), false));
    EXPECT_FALSE(sentBeforeSecondClick.isEmpty());
    EXPECT_EQ(dialogs.texts(Kind::Error).size(), 1);
    EXPECT_EQ(pedal.uploadCount(), 0);

    // Still connected, still in Upgrade Mode, and every command as it was.
    EXPECT_TRUE(pedal.isOpen());
    EXPECT_TRUE(app->main.FirmwareUpgradeMode);
    std::vector<bool> after;
    for (const QAction *item : locked)
        after.push_back(item->isEnabled());
    EXPECT_EQ(after, before);
}

TEST_F(FirmwareWindowTest, RefusedBeforeAnyByte)
{
    const struct {
        const char *name;
        const char *item;
        int revision;  // 0: as the choice sets it
        const char *error;
    } cases[] = {
        {"nothing chosen", nullptr, 0, "Resource  not found"},
        {"unknown revision", "Firmware_4", 6,
         "Firmware_4 is for hardware revision 6; only revisions 4 and 5 can be written. "
         "Nothing was sent to the pedal."},
        // 130049 bytes, registered here only: its last chunk would overwrite the revision record.
        {"image too large", "Firmware_9", 0,
         "The firmware image Firmware_9 has 130049 bytes, more than the 130048 bytes before the pedal's "
         "hardware-revision record. Nothing was sent to the pedal."},
    };
    ASSERT_TRUE(QResource::registerResource(QStringLiteral(KALVEN_OVERSIZE_IMAGE_RCC)));
    const auto unregister =
        qScopeGuard([] { QResource::unregisterResource(QStringLiteral(KALVEN_OVERSIZE_IMAGE_RCC)); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        if (c.item && form().cmbFirmwareChoose->findText(QString::fromLatin1(c.item)) >= 0)
            choose(QString::fromLatin1(c.item));
        else if (c.item)
            app->firmware.FirmwareName = QString::fromLatin1(c.item);
        if (c.revision)
            app->firmware.HardwareRevision = c.revision;
        clickUpgrade();
        EXPECT_EQ(dialogs.texts(Kind::Error), QStringList{QString::fromLatin1(c.error)});
        EXPECT_TRUE(pedal.written().isEmpty());
        EXPECT_TRUE(form().btnUpgradeFirmware->isEnabled());
    }
}

}  // namespace
