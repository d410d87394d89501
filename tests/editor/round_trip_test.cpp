/*
 * Round trips between the editor and the simulated pedal, which answers from the values it was
 * sent. Values, switches, assignments, reverse flags and limits set in the parameter window are
 * sent with Assign, the limit buttons and Store, then read back into a fresh window by Request.
 * The tests check the read request and reply sizes, replies split anywhere, replies that are
 * short, missing or malformed, live mode, an effect chosen during a read, and limit messages held
 * back during an exchange. A value v travels as v × 8192 in four big-endian bytes: 512 is 00 40 00
 * 00, and 1023 is 00 7F E0 00.
 */
#include "fx_parameters/parameter_window_fixture.h"

#include "pedal_sim/reply_faults.h"
#include "protocol/parameter_values.h"
#include "protocol/read_request.h"

#include <QTimer>

#include <functional>

namespace {

// Upload, Open FX and Request against the simulated pedal, which answers
// from what it was sent.
class RoundTripTest : public PedalRoundTripTest {
protected:
    // The slider position of pot k in the parameter window.
    int potPosition(int k) { return window().PotTrackBars[k]->value(); }

    // The bytes of the pedal's reply to a read request for `controls`.
    QByteArray pedalReply(int controls)
    {
        return pedal.effect().handle(QByteArray("\x02", 1) + char(controls)).value_or(QByteArray());
    }
};

TEST_F(RoundTripTest, WhatTheEditorSetIsWhatItReadsBack)
{
    runOnPedal(Gain, QStringLiteral("Fuzz"));  // 3 pots, 1 switch
    ASSERT_TRUE(window().PotTrackBars[0]->isEnabled());

    // Every kind of setting is changed before Store, so that the read back below covers each kind.
    window().PotTrackBars[0]->setValue(700);
    window().PotTrackBars[2]->setValue(12);
    QTest::mouseClick(window().SwitchControls[3], Qt::LeftButton);
    window().AssignBoxes[1]->setCurrentIndex(1);  // EXP
    window().ReverseCheckBoxes[1]->setChecked(true);
    ui().btnAssign->click();
    ui().btnRequest->click();  // limits are offered for the pots the pedal has assigned
    ASSERT_TRUE(window().MinButtons[1]->isEnabled());
    window().PotTrackBars[1]->setValue(512);
    window().MinButtons[1]->click();
    window().PotTrackBars[1]->setValue(1000);
    window().MaxButtons[1]->click();
    ui().btnStoreSettingsOnPedal->click();
    EXPECT_EQ(pedal.effect().storeCount(), 1);

    // Closing and reopening gives a window at zero, so everything checked after Request comes from
    // the pedal.
    window().close();
    ui().btnOpenEffect->click();
    EXPECT_EQ(window().PotTrackBars[0]->value(), 0);  // a fresh window
    ui().btnRequest->click();

    EXPECT_EQ(potPosition(0), 700);
    EXPECT_EQ(potPosition(1), 1000);
    EXPECT_EQ(potPosition(2), 12);
    EXPECT_TRUE(window().SwitchControls[3]->isChecked());
    EXPECT_EQ(window().SwitchStateLabels[3]->text(), app->fx.SwitchOptionText[1][3]);
    EXPECT_EQ(window().AssignBoxes[1]->currentText(), QStringLiteral("EXP"));
    EXPECT_EQ(window().AssignBoxes[0]->currentIndex(), -1);
    EXPECT_TRUE(window().ReverseCheckBoxes[1]->isChecked());
    EXPECT_FALSE(window().ReverseCheckBoxes[0]->isChecked());
    EXPECT_EQ(window().MinButtons[1]->text(), QStringLiteral("51%"));  // 512 read back
    EXPECT_EQ(window().MaxButtons[1]->text(), QStringLiteral("97%"));  // 1000 read back
    EXPECT_TRUE(window().MinButtons[1]->isEnabled());
    EXPECT_EQ(window().MinButtons[0]->text(), QStringLiteral("-"));
    EXPECT_FALSE(window().MinButtons[0]->isEnabled());
    EXPECT_TRUE(ui().btnAssign->isEnabled());
    EXPECT_TRUE(ui().btnStoreSettingsOnPedal->isEnabled());
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().join('|').toStdString();
}

TEST_F(RoundTripTest, RequestCarriesTheControlCountAndDecodesTheWholeReply)
{
    const struct {
        Category category;
        const char *name;
        int controls;
    } cases[] = {{Gain, "Bass Overdrive", 5}, {Synthesis, "Guitar Synth", 24}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        runOnPedal(c.category, QString::fromLatin1(c.name));
        ui().btnRequest->click();
        EXPECT_EQ(pedal.written(), QByteArray("\x02", 1) + char(c.controls));
        // The reply holds 4 bytes per control plus 288: 308 for Bass Overdrive's 5 controls, 384
        // for Guitar Synth's 24.
        EXPECT_EQ(app->main.PedalData.size(), std::size_t(4 * c.controls + 288));
        EXPECT_TRUE(log().contains(QStringLiteral("num of bytes received: %1").arg(4 * c.controls + 288)));
    }
}

TEST_F(RoundTripTest, AReplySplitAnywhereDecodesTheSame)
{
    runOnPedal(Gain, QStringLiteral("Fuzz"));
    window().PotTrackBars[0]->setValue(321);
    auto read = [this] {
        auto session = app->exchange.begin();
        // Fuzz has 4 controls, so its request is 02 04 and its reply is 4 × 4 + 288 = 304 bytes.
        session->write(protocol::countMessage(protocol::kReadRequest, 4));
        return protocol::ReadParameterReply(*session);
    };
    const std::optional<protocol::DecodedReply> whole = read();
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->bytes.size(), 4 * 4 + 288);
    const int length = pedalReply(4).size();
    // The reply is split at position at and again at at + 5 (at most length − 1), for at = 1, 14,
    // 27 …. Each split reply must decode to the same bytes as the whole one.
    for (int at = 1; at < length; at += 13) {
        pedal.shapeAnswers(sim::faults::splitAt({at, std::min(at + 5, length - 1)}));
        const std::optional<protocol::DecodedReply> split = read();
        ASSERT_TRUE(split);
        ASSERT_EQ(split->bytes, whole->bytes) << "split at " << at;
    }
}

TEST_F(RoundTripTest, AFailedOrShortReadAppliesNothingAndSaysSo)
{
    runOnPedal(Gain, QStringLiteral("Fuzz"));
    window().PotTrackBars[0]->setValue(400);
    const std::vector<std::uint8_t> before = app->main.PedalData;
    const QByteArray whole = pedalReply(4);
    // Searching back from size − 3 skips the reply's own final CRLF, so the index lands just after
    // the line end before the last line. Cutting there drops exactly one line.
    const int withoutLastLine = whole.lastIndexOf("\r\n", whole.size() - 3) + 2;
    const struct {
        const char *name;
        sim::ReplyShaper shaper;
        const char *message;
    } cases[] = {
        {"one line short", sim::faults::cutTo(withoutLastLine),
         "The pedal's answer to the read request was incomplete (303 of 304 bytes); nothing of it was applied."},
        {"cut short", sim::faults::cutTo(30),
         "The pedal's answer to the read request was incomplete (10 of 304 bytes); nothing of it was applied."},
        {"no answer", sim::faults::noReply(), "The pedal did not answer the read request; nothing was read."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        pedal.shapeAnswers(c.shaper);
        if (std::string(c.name) == "no answer")
            QTimer::singleShot(50, &main(), [this] { pedal.dropOffBus(); });  // the last case
        ui().btnRequest->click();
        EXPECT_TRUE(dialogs.texts().contains(QString::fromLatin1(c.message))) << dialogs.texts().join('|').toStdString();
        EXPECT_TRUE(log().contains(QString::fromLatin1(c.message)));
        // On every failure, the stored reply data, the pot and the buttons stay as they were.
        EXPECT_EQ(app->main.PedalData, before);
        EXPECT_EQ(potPosition(0), 400);  // not moved to what the pedal holds
        EXPECT_TRUE(ui().btnRequest->isEnabled());
        EXPECT_TRUE(ui().btnAssign->isEnabled());
    }
}

TEST_F(RoundTripTest, AMalformedLineIsReadAsZeroAndReported)
{
    runOnPedal(Gain, QStringLiteral("Fuzz"));
    window().PotTrackBars[1]->setValue(1023);
    pedal.clearWritten();
    pedal.shapeAnswers(sim::faults::replaceLine(5, "x1"));  // the second byte of pot 1's value
    ui().btnRequest->click();
    EXPECT_TRUE(log().contains(QStringLiteral("1 line of the pedal's answer was not a number; it was read as 0.")));
    // 0xE000 / 8192 is 7, where the undamaged 00 7F E0 00 would have been 1023.
    EXPECT_EQ(app->fx.PedalValues[1], 0xE000 / 8192);  // 00 7F E0 00 read as 00 00 E0 00
}

TEST_F(RoundTripTest, LiveModeReadsValuesOnlyAndStopsWhenSwitchedOffOrWhenTheLinkDies)
{
    runOnPedal(Gain, QStringLiteral("Fuzz"));
    window().AssignBoxes[0]->setCurrentIndex(2);  // chosen here, not sent
    window().ReverseCheckBoxes[2]->setChecked(true);
    // Writes 900 for pot 0 straight into the simulated pedal, so the slider can only show 900 if
    // it was read from there.
    pedal.effect().handle(protocol::params::SetParameterMessage(app->fx.ParamAddresses[0], 900).bytes);

    app->main.LiveRequest = true;
    int passes = 0;
    // Each applied pass is counted, and the third one switches live mode off, which ends the
    // repetition. Three requests of 02 04 are therefore expected.
    QObject::connect(&window(), &TformFXParameters::parameterValuesApplied, &main(), [&] {
        if (++passes == 3)
            app->main.LiveRequest = false;
    });
    ui().btnRequest->click();
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(potPosition(0), 900);
    EXPECT_EQ(window().AssignBoxes[0]->currentIndex(), 2);  // assignments untouched in live mode
    EXPECT_TRUE(window().ReverseCheckBoxes[2]->isChecked());
    EXPECT_EQ(pedal.written(), QByteArray("\x02\x04\x02\x04\x02\x04", 6));
    EXPECT_TRUE(ui().btnRequest->isEnabled());

    // A dead link ends the repetition with one word, not one per pass.
    dialogs.clear();
    app->main.LiveRequest = true;
    // The pedal drops off the bus during live mode: the failure is logged once and no dialog is
    // shown.
    QTimer::singleShot(50, &main(), [this] { pedal.dropOffBus(); });
    ui().btnRequest->click();
    EXPECT_EQ(log().filter(QStringLiteral("did not answer the read request")).size(), 1);
    EXPECT_TRUE(dialogs.texts().filter(QStringLiteral("read request")).isEmpty());  // no box in live mode
}

// The pedal runs Arpeggiator; while its settings are read, the user clicks
// Octaver. The answer is not Octaver's state, and nothing of Octaver may reach
// the pedal: the click left its window and the pedal buttons disabled.
TEST_F(RoundTripTest, AnEffectClickedDuringTheReadLeavesNothingLiveForIt)
{
    const QString applied = QStringLiteral("Another effect was chosen while the pedal's settings were read; "
                                           "nothing of the answer was applied.");
    const struct {
        const char *name;
        std::function<void()> start;
        QString box;
    } cases[] = {
        {"Request", [this] { clickInMain(ui().btnRequest); }, applied},
        {"Save Configuration's read", [this] { main().menuSaveConfiguration->trigger(); },
         QStringLiteral("Nothing was saved. ") + applied},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        runOnPedal(Synthesis, QStringLiteral("Arpeggiator"));
        pedal.effect().handle(protocol::params::SetParameterMessage(app->fx.ParamAddresses[0], 900).bytes);
        // Each answer schedules the Octaver selection with no delay and is then handed back late.
        // The user's click therefore lands while the read still waits.
        pedal.shapeAnswers([this](const QByteArray &answer) {
            QTimer::singleShot(0, &main(), [this] { selectEffect(Synthesis, QStringLiteral("Octaver")); });
            return sim::Reply::whole(answer, 20);
        });
        // Built before the click, while the control count is still Arpeggiator's.
        const QByteArray request = QByteArray("\x02", 1) + char(app->fx.ControlCount);
        c.start();
        ASSERT_EQ(window().windowTitle(), QStringLiteral("Octaver"));
        EXPECT_EQ(dialogs.texts(), QStringList{c.box});
        EXPECT_EQ(pedal.written(), request);  // no value echoed to the pedal

        // Nothing of the answer moved the window, and nothing of it is live.
        EXPECT_EQ(window().PotTrackBars[0]->value(), 0);
        EXPECT_FALSE(ui().btnRequest->isEnabled());
        EXPECT_FALSE(ui().btnAssign->isEnabled());
        EXPECT_FALSE(ui().btnStoreSettingsOnPedal->isEnabled());
        for (const QWidget *control : window().findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (control->focusPolicy() != Qt::NoFocus) {  // it takes input
                EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
            }
        }

        // Clicks on the buttons, a click on the slider and the End key after the read must send
        // nothing and leave the pot at 0.
        pedal.clearWritten();
        clickInMain(ui().btnAssign);
        clickInMain(ui().btnStoreSettingsOnPedal);
        clickInMain(ui().btnRequest);
        QSlider *pot = window().PotTrackBars[0];
        clickThroughWindow(pot, pot->geometry().center() + QPoint(pot->width() / 4, 0));
        QTest::keyClick(pot, Qt::Key_End);
        EXPECT_EQ(pedal.written().toHex(' ').toStdString(), "");
        EXPECT_EQ(pot->value(), 0);
        dialogs.clear();
    }
}

TEST_F(RoundTripTest, AssignSendsTheBlockAndLogsIt)
{
    runOnPedal(Synthesis, QStringLiteral("Guitar Synth"));
    const int purges = pedal.purgeCount(usb::purgeTx);
    window().AssignBoxes[20]->setCurrentIndex(0);
    window().ReverseCheckBoxes[0]->setChecked(true);
    window().ReverseCheckBoxes[17]->setChecked(true);
    app->fx.AssignTable[6][15] = 300;  // as a configuration file may leave it
    const int before = log().size();
    ui().btnAssign->click();
    const QByteArray sent = pedal.written();
    // The assignment block is 193 bytes, starting with 04. A table entry of 300 goes out as its
    // low byte.
    ASSERT_EQ(sent.size(), 193);
    EXPECT_TRUE(log().mid(before).contains(QStringLiteral("p15: 300")));
    EXPECT_EQ(std::uint8_t(sent[1 + 16 * 6 + 15]), 300 & 0xFF);
    EXPECT_EQ(sent[0], 0x04);
    EXPECT_EQ(sent[1 + 112], 1);
    EXPECT_EQ(sent[1 + 132], 1);
    EXPECT_EQ(sent[1 + 129], 0);
    EXPECT_EQ(pedal.purgeCount(usb::purgeTx) - purges, 1);
    EXPECT_EQ(log().size() - before, 184 + 24);
    EXPECT_TRUE(ui().btnAssign->isEnabled());
    EXPECT_EQ(pedal.effect().settings().assignments[0][20], 1);
}

TEST_F(RoundTripTest, ChoosingAnAssignmentRecordsIt)
{
    runOnPedal(Gain, QStringLiteral("Bass Overdrive"));
    QComboBox *box = window().AssignBoxes[3];
    box->setCurrentIndex(1);  // EXP
    // EXP is row 1 and III is row 3. Choosing a new row clears the old one, and NA (index 7)
    // clears all seven rows and marks the control unassigned.
    EXPECT_EQ(app->fx.AssignTable[1][3], 1u);
    EXPECT_TRUE(app->fx.Assigned[3]);
    box->setCurrentIndex(3);  // III
    EXPECT_EQ(app->fx.AssignTable[1][3], 0u);
    EXPECT_EQ(app->fx.AssignTable[3][3], 1u);
    box->setCurrentIndex(7);  // NA
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(app->fx.AssignTable[r][3], 0u);
    EXPECT_FALSE(app->fx.Assigned[3]);
    EXPECT_TRUE(pedal.written().isEmpty());  // only Assign sends
}

TEST_F(RoundTripTest, AppliedAssignmentsFollowTheSelectorsEvents)
{
    runOnPedal(Gain, QStringLiteral("Bass Overdrive"));  // 5 controls
    const int S = 5;
    window().AssignBoxes[4]->setCurrentIndex(7);  // "NA" before the apply
    std::vector<std::uint8_t> &data = app->main.PedalData;
    // The reply data layout: 4 × S value bytes, then assignment rows of 24 starting at 4 × S (row
    // r, control k at 4 × S + 24 × r + k), reverse flags at + 168, minimums at + 240 and maximums
    // at + 264.
    data.assign(4 * S + 288, 0);
    data[4 * S + 24 * 3 + 2] = 1;                                   // control 2: III only
    data[4 * S + 24 * 0 + 1] = 1;                                   // control 1: I and SWT
    data[4 * S + 24 * 4 + 1] = 1;
    data[4 * S + 168 + 0] = 5;                                      // reversed: any non-zero
    window().ApplyAssignments();
    window().ApplyReverseFlags();

    EXPECT_EQ(window().AssignBoxes[2]->currentText(), QStringLiteral("III"));
    EXPECT_EQ(app->fx.AssignTable[3][2], 1u);
    EXPECT_TRUE(app->fx.Assigned[2]);
    EXPECT_EQ(window().AssignBoxes[1]->currentText(), QStringLiteral("SWT"));
    EXPECT_EQ(app->fx.AssignTable[0][1], 0u);
    EXPECT_EQ(app->fx.AssignTable[4][1], 1u);
    EXPECT_EQ(window().AssignBoxes[4]->currentIndex(), -1);  // "NA" became no selection
    EXPECT_FALSE(app->fx.Assigned[4]);
    EXPECT_TRUE(window().ReverseCheckBoxes[0]->isChecked());
    EXPECT_FALSE(window().ReverseCheckBoxes[1]->isChecked());
}

TEST_F(RoundTripTest, LimitsAreSentShownAndRefused)
{
    runOnPedal(Gain, QStringLiteral("Fuzz"));
    window().AssignBoxes[1]->setCurrentIndex(0);
    window().EnableDisableControls(true);
    ASSERT_TRUE(window().MinButtons[1]->isEnabled());

    // 512 goes out as the MIN message 06 00, pot 01, then 00 40 00 00.
    window().PotTrackBars[1]->setValue(512);
    pedal.clearWritten();
    const int purges = pedal.purgeCount(usb::purgeTx);
    window().MinButtons[1]->click();
    EXPECT_EQ(pedal.written(), QByteArray("\x06\x00\x01\x00\x40\x00\x00", 7));
    EXPECT_EQ(window().MinButtons[1]->text(), QStringLiteral("51%"));
    EXPECT_EQ(app->fx.MinValues[1], 512u);
    EXPECT_TRUE(log().contains(QStringLiteral("valstr: 00400000")));

    // A maximum below the minimum is refused: nothing stored, shown or sent.
    window().PotTrackBars[1]->setValue(500);
    pedal.clearWritten();
    window().MaxButtons[1]->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Cannot set a MIN value higher than a MAX value"});
    EXPECT_TRUE(pedal.written().isEmpty());
    // MaxValues keeps its 1023, since the refused click stored nothing.
    EXPECT_EQ(app->fx.MaxValues[1], 1023u);
    EXPECT_EQ(window().MaxButtons[1]->text(), QStringLiteral("-"));

    window().PotTrackBars[1]->setValue(512);
    window().MaxButtons[1]->click();  // equal to the minimum: accepted
    EXPECT_EQ(app->fx.MaxValues[1], 512u);

    pedal.clearWritten();
    window().ClearButtons[1]->click();
    // Clear sends MIN 0 and then MAX 1023 for the pot.
    EXPECT_EQ(pedal.written(), QByteArray("\x06\x00\x01\x00\x00\x00\x00"
                                          "\x06\x01\x01\x00\x7F\xE0\x00",
                                          14));
    EXPECT_EQ(window().MinButtons[1]->text(), QStringLiteral("-"));
    EXPECT_EQ(window().MaxButtons[1]->text(), QStringLiteral("-"));
    EXPECT_EQ(app->fx.MinValues[1], 0u);
    EXPECT_EQ(app->fx.MaxValues[1], 1023u);
    EXPECT_EQ(pedal.purgeCount(usb::purgeTx) - purges, 4);  // every limit message purges first
}

TEST_F(RoundTripTest, ReadBackLimitsShowTheirOwnPercentages)
{
    runOnPedal(Gain, QStringLiteral("Bass Overdrive"));  // 5 pots
    const int S = 5;
    const struct {
        std::uint8_t bytes[4];  // pots 0 to 3, each its minimum and maximum byte
        const char *minimums[4];
        const char *maximums[4];
    } replies[] = {
        {{0, 63, 127, 255}, {"1%", "51%", "100%", "100%"}, {"100%", "50%", "100%", "200%"}},
        // Where dividing by 1024 instead of 1023 shows one less.
        {{54, 86, 109, 118}, {"44%", "69%", "87%", "94%"}, {"43%", "68%", "86%", "93%"}},
    };
    for (const auto &reply : replies) {
        SCOPED_TRACE(int(reply.bytes[0]));
        std::vector<std::uint8_t> &data = app->main.PedalData;
        data.assign(4 * S + 288, 0);
        for (int k = 0; k < 4; ++k) {
            // A 1 in row 0 at the control's column assigns it to "I". The same byte is written as
            // the pot's minimum and its maximum.
            data[4 * S + k] = 1;  // assigned to "I"
            data[4 * S + 240 + k] = reply.bytes[k];
            data[4 * S + 264 + k] = reply.bytes[k];
        }
        window().ApplyAssignments();
        window().ApplyMinMaxValues();
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(window().MinButtons[k]->text(), QString::fromLatin1(reply.minimums[k])) << k;
            EXPECT_EQ(window().MaxButtons[k]->text(), QString::fromLatin1(reply.maximums[k])) << k;
            EXPECT_TRUE(window().MinButtons[k]->isEnabled());
        }
        // A limit byte b becomes (b + 1) × 8, so 127 gives 1024. A maximum byte of 0 stands for
        // 1023.
        EXPECT_EQ(app->fx.MinValues[2], (reply.bytes[2] + 1u) * 8);
        EXPECT_EQ(app->fx.MaxValues[0], reply.bytes[0] == 0 ? 1023u : (reply.bytes[0] + 1u) * 8);
        // The unassigned pot shows no limits and keeps its tables.
        EXPECT_EQ(window().MinButtons[4]->text(), QStringLiteral("-"));
        EXPECT_FALSE(window().MaxButtons[4]->isEnabled());
    }
}

TEST_F(RoundTripTest, ALimitEqualToTheOtherIsAcceptedEitherWay)
{
    runOnPedal(Gain, QStringLiteral("Fuzz"));
    window().AssignBoxes[1]->setCurrentIndex(0);
    window().EnableDisableControls(true);
    using Buttons = TformFXParameters::Table<QPushButton> TformFXParameters::*;
    const struct {
        const char *what;
        Buttons first, second;
        QByteArray sent;  // by the second
    } cases[] = {
        {"MAX at the minimum's position", &TformFXParameters::MinButtons, &TformFXParameters::MaxButtons,
         QByteArray("\x06\x01\x01\x00\x4B\x00\x00", 7)},
        {"MIN at the maximum's position", &TformFXParameters::MaxButtons, &TformFXParameters::MinButtons,
         QByteArray("\x06\x00\x01\x00\x4B\x00\x00", 7)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        window().ClearButtons[1]->click();
        window().PotTrackBars[1]->setValue(600);
        (window().*c.first)[1]->click();
        pedal.clearWritten();
        (window().*c.second)[1]->click();
        EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(pedal.written(), c.sent);
        EXPECT_EQ(app->fx.MinValues[1], 600u);
        EXPECT_EQ(app->fx.MaxValues[1], 600u);
        EXPECT_EQ(window().MinButtons[1]->text(), QStringLiteral("59%"));
        EXPECT_EQ(window().MaxButtons[1]->text(), QStringLiteral("59%"));
    }
}

TEST_F(RoundTripTest, ALimitClickedDuringAnExchangeIsSentWhenItEnds)
{
    runOnPedal(Gain, QStringLiteral("Fuzz"));
    window().AssignBoxes[0]->setCurrentIndex(0);
    window().EnableDisableControls(true);
    window().PotTrackBars[0]->setValue(256);
    // The answer is delayed, so the MIN click at 5 ms lands while Request still waits.
    pedal.shapeAnswers(sim::faults::late(20));
    QTimer::singleShot(5, &main(), [this] {
        window().MinButtons[0]->click();
        EXPECT_TRUE(pedal.written().endsWith(QByteArray("\x02\x04", 2)));  // held, not interleaved
    });
    ui().btnRequest->click();
    // Once the exchange ends, the held MIN for pot 0 at 256 (00 20 00 00) goes out.
    EXPECT_TRUE(pedal.written().endsWith(QByteArray("\x06\x00\x00\x00\x20\x00\x00", 7)));
}

// The value and both limits of one pot are held apart: none of the three
// replaces another, and after the exchange the latest of each goes out, the
// value first, then MIN, then MAX, whatever order the user worked them in.
TEST_F(RoundTripTest, AKnobAndItsLimitsWorkedDuringAnUploadAreAllSentAfterIt)
{
    runOnPedal(Gain, QStringLiteral("Fuzz"));
    window().AssignBoxes[0]->setCurrentIndex(0);
    ui().btnAssign->click();
    ui().btnRequest->click();  // reads the limits back, which offers MIN and MAX
    ASSERT_TRUE(window().MinButtons[0]->isEnabled());
    ASSERT_TRUE(window().MaxButtons[0]->isEnabled());
    pedal.setUploadReply(sim::Reply::whole("Upload OK\r\n", 20));
    pedal.clearWritten();

    QByteArray writtenWhileWaiting;
    // Runs during the upload's wait. The pot goes to 700 for MAX, 300 for MIN, and ends at 500.
    QTimer::singleShot(0, &window(), [&] {
        window().PotTrackBars[0]->setValue(700);
        clickThroughWindow(window().MaxButtons[0]);
        window().PotTrackBars[0]->setValue(300);
        clickThroughWindow(window().MinButtons[0]);
        window().PotTrackBars[0]->setValue(500);
        writtenWhileWaiting = pedal.written();
    });
    ui().btnUpload->click();

    // The upload image: the first line of Fuzz's resource text, turned from hex into bytes.
    const QByteArray image = protocol::HexToText(LoadResourceText(EffectResourceName(QStringLiteral("Fuzz"))).at(0));
    // Only the image was written during the wait; the user's three changes were held back.
    EXPECT_EQ(writtenWhileWaiting, image);
    EXPECT_EQ(pedal.written(), image + setParameter(address(QStringLiteral("Fuzz"), 0), 500) +
                                   QByteArray("\x06\x00\x00\x00\x25\x80\x00", 7) +  // MIN 300
                                   QByteArray("\x06\x01\x00\x00\x57\x80\x00", 7));  // MAX 700
    EXPECT_EQ(pedalValue(QStringLiteral("Fuzz"), 0), 500u);
    EXPECT_EQ(dialogs.texts(), QStringList{"Upload the selected effect?"});
    // The upload resets the limits, but for those the user set during its wait.
    EXPECT_EQ(app->fx.MinValues[0], 300u);
    EXPECT_EQ(app->fx.MaxValues[0], 700u);
    // Pot 1, which the user did not touch, has its maximum reset by the upload.
    EXPECT_EQ(app->fx.MaxValues[1], std::uint32_t(protocol::params::kMaxValue));
}

}  // namespace
