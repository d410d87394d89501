#include "pedal_sim/bootloader.h"

#include <gtest/gtest.h>

#include <functional>

using sim::Bootloader;
using Fault = sim::Bootloader::Fault;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray feedAll(Bootloader &loader, const QByteArray &bytes)
{
    QByteArray answers;
    for (const char c : bytes)
        answers += loader.feed(std::uint8_t(c));
    return answers;
}

// A synced bootloader whose first word at 0x08000400 (page 1) holds 12 34 56 78.
Bootloader withOneWord()
{
    Bootloader loader;
    EXPECT_EQ(feedAll(loader, hex("7F 31CE 080004000C 03 12345678 0B")),
              hex("79 79 79 79"));
    return loader;
}

const QByteArray kOneWord = hex("12345678");
const QByteArray kVersionCommand = hex("01FE");
const QByteArray kVersionAnswer = hex("79 22 00 00 79");

TEST(Bootloader, CommandsAnswerAndTakeEffect)
{
    const struct {
        const char *name;
        QByteArray bytes;
        QByteArray answer;
        std::function<void(const Bootloader &)> check;
    } cases[] = {
        {"get lists what it knows", hex("00FF"), hex("79 07 22 00 01 02 11 21 31 43 79"), nullptr},
        {"get version", kVersionCommand, kVersionAnswer, nullptr},
        {"get id: 128 KB in 1 KB pages", hex("02FD"), hex("79 01 04 10 79"), nullptr},
        {"read memory", hex("11EE 080004000C 03FC"), hex("79 79 79") + kOneWord, nullptr},
        {"read the last byte of flash", hex("11EE 0801FFFF09 00FF"), hex("79 79 79 FF"), nullptr},
        {"write ANDs into the flash", hex("31CE 080004000C 03 FFFF00FF FC"), hex("79 79 79"),
         [](const Bootloader &b) { EXPECT_EQ(b.flash(0x08000400, 4), hex("12340078")); }},
        {"write the last word", hex("31CE 0801FFFC0A 03 01020304 07"), hex("79 79 79"),
         [](const Bootloader &b) { EXPECT_EQ(b.flash(0x0801FFFC, 8), hex("01020304")); }},
        {"write 256 bytes", hex("31CE 0800000008 FF") + QByteArray(256, '\x5A') + hex("FF"), hex("79 79 79"),
         [](const Bootloader &b) {
             EXPECT_EQ(b.flash(0x08000000, 257), QByteArray(256, '\x5A') + hex("FF"));
         }},
        {"global erase", hex("43BC FF00"), hex("79 79"),
         [](const Bootloader &b) { EXPECT_EQ(b.flash(), QByteArray(128 * 1024, '\xFF')); }},
        {"erase pages 0 and 1", hex("43BC 01 0001 00"), hex("79 79"),
         [](const Bootloader &b) { EXPECT_EQ(b.flash(0x08000400, 4), hex("FFFFFFFF")); }},
        {"erase another page", hex("43BC 00 7F 7F"), hex("79 79"),
         [](const Bootloader &b) { EXPECT_EQ(b.flash(0x08000400, 4), kOneWord); }},
        {"go", hex("21DE 0800000008"), hex("79 79"),
         [](const Bootloader &b) { EXPECT_EQ(b.goAddress(), 0x08000000u); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bootloader loader = withOneWord();
        EXPECT_EQ(feedAll(loader, c.bytes), c.answer);
        if (c.check)
            c.check(loader);
        if (!loader.goAddress()) {
            EXPECT_EQ(feedAll(loader, kVersionCommand), kVersionAnswer);  // ready for the next command
        }
    }
}

TEST(Bootloader, RefusalsLeaveTheFlashAndTakeTheNextCommand)
{
    const struct {
        const char *name;
        QByteArray bytes;
        QByteArray answer;
    } cases[] = {
        {"bad complement", hex("31CF"), hex("1F")},
        {"unknown command", hex("44BB"), hex("1F")},
        {"no command at all", hex("0AF5"), hex("1F")},
        {"a sync byte inside a command is its next byte", hex("31CE 7F000000 7F"), hex("79 1F")},
        {"erase: the sync byte as its checksum", hex("43BC FF 7F"), hex("79 1F")},
        {"write: bad address checksum", hex("31CE 0800040009"), hex("79 1F")},
        {"write: below the flash", hex("31CE 07FFFFFCFB"), hex("79 1F")},
        {"write: in RAM", hex("31CE 2000000020"), hex("79 1F")},
        {"write: past the flash", hex("31CE 080200000A"), hex("79 1F")},
        {"write: bad data checksum", hex("31CE 080004000C 03 00000000 04"), hex("79 79 1F")},
        {"write: three bytes", hex("31CE 080004000C 02 000000 02"), hex("79 79 1F")},
        {"write: runs past the flash", hex("31CE 0801FFFC0A 07 0000000000000000 07"), hex("79 79 1F")},
        {"read: bad count complement", hex("11EE 080004000C 03FD"), hex("79 79 1F")},
        {"read: runs past the flash", hex("11EE 0801FFFE08 02FD"), hex("79 79 1F")},
        {"read: outside the flash", hex("11EE 1FFFF00010"), hex("79 1F")},
        {"global erase: bad checksum", hex("43BC FF01"), hex("79 1F")},
        {"page erase: bad checksum", hex("43BC 00 01 00"), hex("79 1F")},
        {"page erase: no such page", hex("43BC 00 80 80"), hex("79 1F")},
        {"go: outside the flash", hex("21DE 2000000020"), hex("79 1F")},
        {"go: bad checksum", hex("21DE 0800000000"), hex("79 1F")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bootloader loader = withOneWord();
        const QByteArray before = loader.flash();
        EXPECT_EQ(feedAll(loader, c.bytes), c.answer);
        EXPECT_EQ(loader.flash(), before);
        EXPECT_FALSE(loader.goAddress());
        EXPECT_EQ(feedAll(loader, kVersionCommand), kVersionAnswer);
    }
}

TEST(Bootloader, NothingButTheSyncByteWakesIt)
{
    Bootloader loader;
    EXPECT_EQ(feedAll(loader, kVersionCommand + hex("31CE")), QByteArray());
    EXPECT_EQ(feedAll(loader, hex("7F")), hex("79"));
    // Once awake a second sync byte is refused as a command, and the next
    // command is taken as ever.
    EXPECT_EQ(feedAll(loader, hex("7F")), hex("1F"));
    EXPECT_EQ(feedAll(loader, kVersionCommand), kVersionAnswer);

    const struct {
        const char *name;
        std::optional<std::uint8_t> answer;
        QByteArray expected;
    } answers[] = {{"refusal", 0x1F, hex("1F")}, {"other byte", 0x00, hex("00")}, {"silent", std::nullopt, {}}};
    for (const auto &a : answers) {
        SCOPED_TRACE(a.name);
        Bootloader scripted;
        scripted.setSyncAnswer(a.answer);
        EXPECT_EQ(feedAll(scripted, hex("7F")), a.expected);
        EXPECT_EQ(feedAll(scripted, kVersionCommand), QByteArray());  // still asleep
    }
}

TEST(Bootloader, RestartWantsTheSyncAgainAndKeepsTheFlash)
{
    Bootloader loader = withOneWord();
    EXPECT_EQ(feedAll(loader, hex("21DE 0800000008")), hex("79 79"));
    EXPECT_EQ(feedAll(loader, kVersionCommand), QByteArray());  // the firmware runs

    loader.restart();
    EXPECT_FALSE(loader.goAddress());
    EXPECT_EQ(feedAll(loader, kVersionCommand), QByteArray());
    EXPECT_EQ(feedAll(loader, hex("7F") + kVersionCommand), hex("79") + kVersionAnswer);
    EXPECT_EQ(loader.flash(0x08000400, 4), kOneWord);
}

// Steps after the sync (1): write command 2, address 3, data 4.
TEST(Bootloader, ScriptedFaultsAtAStep)
{
    const QByteArray write = hex("31CE 0800000008 03 A1B2C3D4 07");
    const QByteArray written = hex("A1B2C3D4");
    const QByteArray erased = hex("FFFFFFFF");
    const struct {
        const char *name;
        int step;
        Fault fault;
        QByteArray answer;
        QByteArray flash;
    } cases[] = {
        {"refused sync", 1, Fault::nack, hex("1F"), erased},
        // The rest of the write then arrives as pairs of bad command bytes.
        {"refused command", 2, Fault::nack, hex("79 1F 1F1F1F1F1F"), erased},
        {"refused data", 4, Fault::nack, hex("79 79 79 1F"), erased},
        {"lost sync answer", 1, Fault::silence, hex("79 79 79"), written},
        {"lost data answer", 4, Fault::silence, hex("79 79 79"), written},
        {"dropped at the address", 3, Fault::dropOffBus, hex("79 79"), erased},
        {"dropped at the data", 4, Fault::dropOffBus, hex("79 79 79"), erased},
        {"beyond the run", 6, Fault::nack, hex("79 79 79 79"), written},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bootloader loader;
        loader.failAt(c.step, c.fault);
        EXPECT_EQ(feedAll(loader, hex("7F") + write), c.answer);
        EXPECT_EQ(loader.flash(0x08000000, 4), c.flash);
        if (c.fault == Fault::dropOffBus) {
            EXPECT_TRUE(loader.droppedOffBus());
            EXPECT_EQ(feedAll(loader, hex("7F") + kVersionCommand), QByteArray());
        } else {
            EXPECT_FALSE(loader.droppedOffBus());
        }
    }
}

TEST(Bootloader, RefusalsCountAsStepsAndAFaultIsMetOnce)
{
    Bootloader loader;
    loader.failAt(3, Fault::nack);
    loader.failAt(5, Fault::silence);
    EXPECT_EQ(feedAll(loader, hex("7F")), hex("79"));               // 1
    EXPECT_EQ(feedAll(loader, hex("31CF")), hex("1F"));             // 2: bad complement
    EXPECT_EQ(feedAll(loader, kVersionCommand), hex("1F"));         // 3: scripted
    EXPECT_EQ(feedAll(loader, kVersionCommand), hex("79 22 00 00")); // 4, and 5 lost
    EXPECT_EQ(feedAll(loader, kVersionCommand), kVersionAnswer);    // 6 and 7

    loader.restart();
    loader.failAt(1, Fault::nack);
    EXPECT_EQ(feedAll(loader, hex("7F")), hex("1F"));
    EXPECT_EQ(feedAll(loader, hex("7F")), hex("79"));
}

}  // namespace
