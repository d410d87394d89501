/*
 * Drives the simulated bootloader byte by byte and checks its answers, its flash, its go address
 * and whether it is awake. Every command case starts from withOneWord, a synced loader with one
 * word written. After a command or a refusal, the version command must answer in full again, which
 * shows the parser is back at the start of a command. Further tests cover the sync that wakes the
 * loader, restart, and faults scripted with failAt at numbered steps. Each answer the loader gives
 * or would give after the sync counts as one step.
 */
#include "pedal_sim/bootloader.h"
#include "support/test_bytes.h"

#include <gtest/gtest.h>

#include <functional>

using sim::Bootloader;
using Fault = sim::Bootloader::Fault;

namespace {


// feed returns the answer to one byte, often empty, and the answers are joined in order.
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
    // Sync, write command 31 with complement CE, address 08000400 with XOR checksum 0C, count 03
    // for four bytes, the data, and checksum 0B, the XOR of 03 and the data; each of the four
    // steps is acknowledged with 79.
    Bootloader loader;
    EXPECT_EQ(feedAll(loader, hexBytes("7F 31CE 080004000C 03 12345678 0B")),
              hexBytes("79 79 79 79"));
    return loader;
}

const QByteArray kOneWord = hexBytes("12345678");
const QByteArray kVersionCommand = hexBytes("01FE");
const QByteArray kVersionAnswer = hexBytes("79 22 00 00 79");

TEST(Bootloader, CommandsAnswerAndTakeEffect)
{
    const struct {
        const char *name;
        QByteArray bytes;
        QByteArray answer;
        // Null when the answer alone is checked.
        std::function<void(const Bootloader &)> check;
    } cases[] = {
        {"get lists what it knows", hexBytes("00FF"), hexBytes("79 07 22 00 01 02 11 21 31 43 79"), nullptr},
        {"get version", kVersionCommand, kVersionAnswer, nullptr},
        {"get id: 128 KB in 1 KB pages", hexBytes("02FD"), hexBytes("79 01 04 10 79"), nullptr},
        {"read memory", hexBytes("11EE 080004000C 03FC"), hexBytes("79 79 79") + kOneWord, nullptr},
        {"read the last byte of flash", hexBytes("11EE 0801FFFF09 00FF"), hexBytes("79 79 79 FF"), nullptr},
        {"write ANDs into the flash", hexBytes("31CE 080004000C 03 FFFF00FF FC"), hexBytes("79 79 79"),
         [](const Bootloader &b) { EXPECT_EQ(b.flash(0x08000400, 4), hexBytes("12340078")); }},
        {"write the last word", hexBytes("31CE 0801FFFC0A 03 01020304 07"), hexBytes("79 79 79"),
         [](const Bootloader &b) { EXPECT_EQ(b.flash(0x0801FFFC, 8), hexBytes("01020304")); }},
        {"write 256 bytes", hexBytes("31CE 0800000008 FF") + QByteArray(256, '\x5A') + hexBytes("FF"), hexBytes("79 79 79"),
         [](const Bootloader &b) {
             // Count FF means 256 bytes, and 256 copies of 5A XOR to zero, so the checksum is FF;
             // the 257th byte shows the write stopped at 256 and left the erased FF after it.
             EXPECT_EQ(b.flash(0x08000000, 257), QByteArray(256, '\x5A') + hexBytes("FF"));
         }},
        {"global erase", hexBytes("43BC FF00"), hexBytes("79 79"),
         [](const Bootloader &b) { EXPECT_EQ(b.flash(), QByteArray(128 * 1024, '\xFF')); }},
        {"erase pages 0 and 1", hexBytes("43BC 01 0001 00"), hexBytes("79 79"),
         [](const Bootloader &b) { EXPECT_EQ(b.flash(0x08000400, 4), hexBytes("FFFFFFFF")); }},
        {"erase another page", hexBytes("43BC 00 7F 7F"), hexBytes("79 79"),
         [](const Bootloader &b) { EXPECT_EQ(b.flash(0x08000400, 4), kOneWord); }},
        {"go", hexBytes("21DE 0800000008"), hexBytes("79 79"),
         [](const Bootloader &b) { EXPECT_EQ(b.goAddress(), 0x08000000u); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh loader per case keeps one case's write or erase from reaching the next.
        Bootloader loader = withOneWord();
        EXPECT_EQ(feedAll(loader, c.bytes), c.answer);
        if (c.check)
            c.check(loader);
        // After go the loader runs the firmware and answers nothing, so only the other cases are
        // checked for readiness.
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
        {"bad complement", hexBytes("31CF"), hexBytes("1F")},
        {"unknown command", hexBytes("44BB"), hexBytes("1F")},
        {"no command at all", hexBytes("0AF5"), hexBytes("1F")},
        {"a sync byte inside a command is its next byte", hexBytes("31CE 7F000000 7F"), hexBytes("79 1F")},
        {"erase: the sync byte as its checksum", hexBytes("43BC FF 7F"), hexBytes("79 1F")},
        {"write: bad address checksum", hexBytes("31CE 0800040009"), hexBytes("79 1F")},
        {"write: below the flash", hexBytes("31CE 07FFFFFCFB"), hexBytes("79 1F")},
        {"write: in RAM", hexBytes("31CE 2000000020"), hexBytes("79 1F")},
        {"write: past the flash", hexBytes("31CE 080200000A"), hexBytes("79 1F")},
        {"write: bad data checksum", hexBytes("31CE 080004000C 03 00000000 04"), hexBytes("79 79 1F")},
        {"write: three bytes", hexBytes("31CE 080004000C 02 000000 02"), hexBytes("79 79 1F")},
        {"write: runs past the flash", hexBytes("31CE 0801FFFC0A 07 0000000000000000 07"), hexBytes("79 79 1F")},
        {"read: bad count complement", hexBytes("11EE 080004000C 03FD"), hexBytes("79 79 1F")},
        {"read: runs past the flash", hexBytes("11EE 0801FFFE08 02FD"), hexBytes("79 79 1F")},
        {"read: outside the flash", hexBytes("11EE 1FFFF00010"), hexBytes("79 1F")},
        {"global erase: bad checksum", hexBytes("43BC FF01"), hexBytes("79 1F")},
        {"page erase: bad checksum", hexBytes("43BC 00 01 00"), hexBytes("79 1F")},
        {"page erase: no such page", hexBytes("43BC 00 80 80"), hexBytes("79 1F")},
        {"go: outside the flash", hexBytes("21DE 2000000020"), hexBytes("79 1F")},
        {"go: bad checksum", hexBytes("21DE 0800000000"), hexBytes("79 1F")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bootloader loader = withOneWord();
        // A snapshot of the whole flash, so any byte a refused command touched would show.
        const QByteArray before = loader.flash();
        EXPECT_EQ(feedAll(loader, c.bytes), c.answer);
        EXPECT_EQ(loader.flash(), before);
        // No refusal may record a go address.
        EXPECT_FALSE(loader.goAddress());
        EXPECT_EQ(feedAll(loader, kVersionCommand), kVersionAnswer);
    }
}

TEST(Bootloader, NothingButTheSyncByteWakesIt)
{
    Bootloader loader;
    // Before the sync nothing is answered, not even a valid command.
    EXPECT_EQ(feedAll(loader, kVersionCommand + hexBytes("31CE")), QByteArray());
    EXPECT_EQ(feedAll(loader, hexBytes("7F")), hexBytes("79"));
    // Once awake a second sync byte is refused as a command, and the next
    // command is taken as ever.
    EXPECT_EQ(feedAll(loader, hexBytes("7F")), hexBytes("1F"));
    EXPECT_EQ(feedAll(loader, kVersionCommand), kVersionAnswer);

    const struct {
        const char *name;
        // nullopt leaves the sync unanswered.
        std::optional<std::uint8_t> answer;
        QByteArray expected;
    } answers[] = {{"refusal", 0x1F, hexBytes("1F")}, {"other byte", 0x00, hexBytes("00")}, {"silent", std::nullopt, {}}};
    for (const auto &a : answers) {
        SCOPED_TRACE(a.name);
        Bootloader scripted;
        scripted.setSyncAnswer(a.answer);
        EXPECT_EQ(feedAll(scripted, hexBytes("7F")), a.expected);
        EXPECT_EQ(feedAll(scripted, kVersionCommand), QByteArray());  // still asleep
    }
}

TEST(Bootloader, RestartWantsTheSyncAgainAndKeepsTheFlash)
{
    Bootloader loader = withOneWord();
    // Go is acknowledged twice: once for the command and once for its address 08000000 with
    // checksum 08.
    EXPECT_EQ(feedAll(loader, hexBytes("21DE 0800000008")), hexBytes("79 79"));
    EXPECT_EQ(feedAll(loader, kVersionCommand), QByteArray());  // the firmware runs

    // restart clears the go address and waits for a sync, but the flash keeps the word withOneWord
    // wrote.
    loader.restart();
    EXPECT_FALSE(loader.goAddress());
    EXPECT_EQ(feedAll(loader, kVersionCommand), QByteArray());
    EXPECT_EQ(feedAll(loader, hexBytes("7F") + kVersionCommand), hexBytes("79") + kVersionAnswer);
    EXPECT_EQ(loader.flash(0x08000400, 4), kOneWord);
}

// Steps after the sync (1): write command 2, address 3, data 4.
TEST(Bootloader, ScriptedFaultsAtAStep)
{
    // Four bytes to 0x08000000; the data checksum 07 is 03 ^ A1 ^ B2 ^ C3 ^ D4.
    const QByteArray write = hexBytes("31CE 0800000008 03 A1B2C3D4 07");
    const QByteArray written = hexBytes("A1B2C3D4");
    const QByteArray erased = hexBytes("FFFFFFFF");
    const struct {
        const char *name;
        int step;
        Fault fault;
        QByteArray answer;
        QByteArray flash;
    } cases[] = {
        {"refused sync", 1, Fault::nack, hexBytes("1F"), erased},
        // The rest of the write then arrives as pairs of bad command bytes.
        {"refused command", 2, Fault::nack, hexBytes("79 1F 1F1F1F1F1F"), erased},
        {"refused data", 4, Fault::nack, hexBytes("79 79 79 1F"), erased},
        {"lost sync answer", 1, Fault::silence, hexBytes("79 79 79"), written},
        {"lost data answer", 4, Fault::silence, hexBytes("79 79 79"), written},
        {"dropped at the address", 3, Fault::dropOffBus, hexBytes("79 79"), erased},
        {"dropped at the data", 4, Fault::dropOffBus, hexBytes("79 79 79"), erased},
        {"other byte for the data", 4, Fault::otherByte, hexBytes("79 79 79 00"), written},
        // The rest of the write then reaches the firmware.
        {"left at the address", 3, Fault::leave, hexBytes("79 79"), erased},
        {"left at the data", 4, Fault::leave, hexBytes("79 79 79"), erased},
        {"beyond the run", 6, Fault::nack, hexBytes("79 79 79 79"), written},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bootloader loader;
        // Each case scripts one fault; step 6 lies past the four steps of this run, so that case
        // runs clean.
        loader.failAt(c.step, c.fault);
        // A refused sync leaves the loader asleep, so the rest of the write draws no answer and
        // the flash stays erased; a silenced answer is only lost, and the write still lands.
        EXPECT_EQ(feedAll(loader, hexBytes("7F") + write), c.answer);
        EXPECT_EQ(loader.flash(0x08000000, 4), c.flash);
        EXPECT_EQ(loader.droppedOffBus(), c.fault == Fault::dropOffBus);
        EXPECT_EQ(loader.runsFirmware(), c.fault == Fault::leave);
        EXPECT_FALSE(loader.goAddress());
        // Off the bus or in the firmware, the loader ignores even a sync until restart, after
        // which it syncs and answers as new.
        if (c.fault == Fault::dropOffBus || c.fault == Fault::leave) {
            EXPECT_EQ(feedAll(loader, hexBytes("7F") + kVersionCommand), QByteArray());
            loader.restart();
            EXPECT_EQ(feedAll(loader, hexBytes("7F") + kVersionCommand), hexBytes("79") + kVersionAnswer);
        }
    }
}

TEST(Bootloader, RefusalsCountAsStepsAndAFaultIsMetOnce)
{
    Bootloader loader;
    // Steps count everything answered since the sync, refusals included, so the bad complement at
    // step 2 moves the nack onto the first version command.
    loader.failAt(3, Fault::nack);
    loader.failAt(5, Fault::silence);
    EXPECT_EQ(feedAll(loader, hexBytes("7F")), hexBytes("79"));               // 1
    EXPECT_EQ(feedAll(loader, hexBytes("31CF")), hexBytes("1F"));             // 2: bad complement
    EXPECT_EQ(feedAll(loader, kVersionCommand), hexBytes("1F"));         // 3: scripted
    EXPECT_EQ(feedAll(loader, kVersionCommand), hexBytes("79 22 00 00")); // 4, and 5 lost
    EXPECT_EQ(feedAll(loader, kVersionCommand), kVersionAnswer);    // 6 and 7

    loader.restart();
    // Here step 1 falls on the first sync after restart; the refused sync leaves the loader
    // asleep, so the second sync wakes it.
    loader.failAt(1, Fault::nack);
    EXPECT_EQ(feedAll(loader, hexBytes("7F")), hexBytes("1F"));
    EXPECT_EQ(feedAll(loader, hexBytes("7F")), hexBytes("79"));

    // A refusal meets the other faults as an acknowledgement does.
    loader.restart();
    // otherByte replaces the refusal 1F with 00, and leave at step 3 makes the next refusal silent
    // and starts the firmware.
    loader.failAt(2, Fault::otherByte);
    loader.failAt(3, Fault::leave);
    EXPECT_EQ(feedAll(loader, hexBytes("7F")), hexBytes("79"));  // 1
    EXPECT_EQ(feedAll(loader, hexBytes("31CF")), hexBytes("00"));  // 2
    EXPECT_FALSE(loader.runsFirmware());
    EXPECT_EQ(feedAll(loader, hexBytes("31CF")), QByteArray());  // 3
    EXPECT_TRUE(loader.runsFirmware());
}

}  // namespace
