/*
 * Tests for the editor's effect list and Upload button. Each test starts a fresh app, usually
 * connects the fixture's simulated pedal, picks an effect by category and name, and clicks Upload.
 * It then checks the bytes the pedal received, the log lines, the status label, the dialogs and
 * the enabled state of buttons and menus. The expected image is read from the same resource text
 * the app uses, decoded from hex, so the comparison is byte for byte. Cases cover the confirm
 * answer, the impulse-response category, short or split answers, having no device, and a
 * Disconnect during the wait for the answer.
 */
#include "support/editor_fixture.h"

#include "protocol/hex_codec.h"
#include "window_context/resource_lines.h"

#include <QTimer>

namespace {

// The fixture adds two helpers: the image an effect's upload should send, and the log lines
// written after a given point.
class UploadTest : public EditorTest {
protected:
    // Every test begins with a freshly started editor. Pedal state, dialogs and log do not carry
    // over from an earlier test.
    void SetUp() override { start(); }

    // Decodes the first line of the effect's resource text from hex to bytes. The Upload tests
    // expect exactly these bytes on the wire.
    static QByteArray program(const QString &name)
    {
        return protocol::HexToText(LoadResourceText(EffectResourceName(name)).at(0));
    }

    // Tests take the log size before acting and read only the lines added after it, so lines from
    // start-up or connecting do not count.
    QStringList logSince(int line) const { return log().mid(line); }
};

// Vibrato is picked from category 1, and the log reports it as effect index 4.
TEST_F(UploadTest, EffectClickSelectsItAndOpensTheParameterWindowBesideTheMainWindow)
{
    selectEffect(1, QStringLiteral("Vibrato"));
    EXPECT_EQ(app->main.SelectedEffectName, QStringLiteral("Vibrato"));
    EXPECT_TRUE(log().contains(QStringLiteral("efx index :4")));
    EXPECT_TRUE(log().contains(QStringLiteral("selected effect name: Vibrato")));
    EXPECT_TRUE(ui().btnGetFXInfo->isEnabled());
    EXPECT_FALSE(app->main.EffectOnPedal);

    TformFXParameters &window = *app->formFXParameters;
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vibrato"));
    // The parameter window's frame starts where the main window's frame ends on the right, at the
    // same top edge.
    EXPECT_EQ(window.frameGeometry().x(), main().frameGeometry().x() + main().frameGeometry().width());
    EXPECT_EQ(window.frameGeometry().y(), main().frameGeometry().y());
    // The height grows with the effect's control count. For example, 4 controls give (4 + 2) * 25
    // + 10 = 160.
    EXPECT_EQ(window.height(), (static_cast<int>(app->fx.ControlCount) + 2) * 25 + 10);
    // Load IR stays disabled because category 1 is not the impulse-response category.
    EXPECT_FALSE(main().menuLoadIR->isEnabled());
}

// A Control-click on the current row leaves no row selected. The selection handler must then
// change nothing: the name, the on-pedal flag, Request and the log all stay as they were.
TEST_F(UploadTest, AClickThatDeselectsTheRowChangesNothing)
{
    app->main.PedalEffectName = QStringLiteral("Fuzz");
    selectEffect(0, QStringLiteral("Fuzz"));
    ASSERT_TRUE(ui().btnRequest->isEnabled());
    const int before = log().size();

    QListWidget *list = ui().lstEffects;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->currentItem()).center());
    // Without this check, a click that failed to deselect the row would let the checks below pass
    // without testing anything.
    ASSERT_EQ(selectedRow(list), -1);
    EXPECT_EQ(app->main.SelectedEffectName, QStringLiteral("Fuzz"));
    EXPECT_TRUE(app->main.EffectOnPedal);
    EXPECT_TRUE(ui().btnRequest->isEnabled());
    EXPECT_EQ(log().size(), before);
}

TEST_F(UploadTest, ClickOnAnEffectOtherThanThePedalsDisablesThePedalButtons)
{
    // The three buttons are enabled by hand first, so any change to them can only come from
    // selecting the effect.
    ui().btnRequest->setEnabled(true);
    ui().btnAssign->setEnabled(true);
    ui().btnStoreSettingsOnPedal->setEnabled(true);
    selectEffect(0, QStringLiteral("Fuzz"));
    EXPECT_FALSE(ui().btnRequest->isEnabled());
    EXPECT_FALSE(ui().btnAssign->isEnabled());
    EXPECT_FALSE(ui().btnStoreSettingsOnPedal->isEnabled());
}

TEST_F(UploadTest, ClickOnThePedalsEffectEnablesRequestOnly)
{
    app->main.PedalEffectName = QStringLiteral("Fuzz");
    // The first selection opens the parameter window for Overdrive. Selecting Fuzz then has to
    // close that window and reopen it for Fuzz.
    selectEffect(0, QStringLiteral("Overdrive"));  // the window is open for another effect
    ui().btnAssign->setEnabled(true);
    ui().btnStoreSettingsOnPedal->setEnabled(true);
    selectEffect(0, QStringLiteral("Fuzz"));
    EXPECT_TRUE(app->main.EffectOnPedal);
    EXPECT_TRUE(ui().btnRequest->isEnabled());
    EXPECT_FALSE(ui().btnAssign->isEnabled());  // the window's closing disabled it
    EXPECT_TRUE(ui().btnStoreSettingsOnPedal->isEnabled());
    EXPECT_EQ(app->formFXParameters->windowTitle(), QStringLiteral("Fuzz"));
}

TEST_F(UploadTest, LoadIRIsOnlyOfferedInTheImpulseResponseCategory)
{
    // Load IR is offered for an effect in category 5 and withdrawn again once a category-0 effect
    // is selected.
    selectEffect(5, QStringLiteral("Overdrive + IR"));
    EXPECT_TRUE(main().menuLoadIR->isEnabled());
    selectEffect(0, QStringLiteral("Overdrive"));
    EXPECT_FALSE(main().menuLoadIR->isEnabled());
}

TEST_F(UploadTest, UploadSendsTheProgramAndShowsThePedalsAnswer)
{
    connectPedal();
    selectEffect(0, QStringLiteral("Clean Boost"));
    // The parameter limits are filled with 5 and 6, so the upload's reset shows up: minimums
    // become 0 and maximums become 1023.
    app->fx.MinValues.fill(5);
    app->fx.MaxValues.fill(6);
    const int before = log().size();

    ui().btnUpload->click();

    const QByteArray image = program(QStringLiteral("Clean Boost"));
    // The Clean Boost image is 1280 bytes, which matches the "size" and "num of bytes" log lines
    // below.
    ASSERT_EQ(image.size(), 1280);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm), QStringList{"Upload the selected effect?"});
    EXPECT_EQ(pedal.written(), image);
    EXPECT_EQ(pedal.uploadCount(), 1);
    // The upload writes without purging the transmit queue first.
    EXPECT_EQ(pedal.purgeCount(usb::purgeTx), 0);
    // The answer's own line end breaks its log line.
    EXPECT_EQ(logSince(before).mid(0, 5), (QStringList{"resource name: Clean_Boost", "size: 1280", "num of bytes: 1280",
                                                       "write to device", "received: Upload OK: 1280"}));
    // The label shows the answer unaltered, including its CR LF.
    EXPECT_EQ(ui().lblStatus->text(), QStringLiteral("Upload OK: 1280\r\n"));
    EXPECT_EQ(app->fx.MinValues[23], 0u);
    EXPECT_EQ(app->fx.MaxValues[0], 1023u);
    EXPECT_TRUE(main().Timer1->isActive());
}

// Answering No to the confirm box ends the upload before anything is written, logged or shown in
// the status label.
TEST_F(UploadTest, AnswerNoUploadsNothing)
{
    connectPedal();
    selectEffect(0, QStringLiteral("Clean Boost"));
    const int before = log().size();
    dialogs.answers = {DialogService::Answer::No};
    ui().btnUpload->click();
    EXPECT_TRUE(pedal.written().isEmpty());
    EXPECT_EQ(log().size(), before);
    EXPECT_EQ(ui().lblStatus->text(), QStringLiteral("Status: "));

    dialogs.answers = {DialogService::Answer::Closed};  // closed without a button: uploads
    ui().btnUpload->click();
    EXPECT_EQ(pedal.uploadCount(), 1);
}

TEST_F(UploadTest, ImagesAreSentUnchangedWhateverTheirHeaderSays)
{
    connectPedal();
    const struct {
        int category;
        const char *name;
        int size;
    } cases[] = {
        {1, "Vibrato", 2048},        // states 2176 bytes
        {2, "Guitar Synth", 9472},   // the largest
    };
    // For every case, the bytes sent must equal the decoded image exactly: 2048 bytes for Vibrato,
    // although its header states 2176.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pedal.clearWritten();
        selectEffect(c.category, QString::fromLatin1(c.name));
        ui().btnUpload->click();
        const QByteArray image = program(QString::fromLatin1(c.name));
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(pedal.written(), image);
        EXPECT_TRUE(log().contains(QStringLiteral("num of bytes: %1").arg(c.size)));
    }
}

TEST_F(UploadTest, ShortAnswerShowsOlderBufferBytesBehindIt)
{
    connectPedal();
    selectEffect(0, QStringLiteral("Clean Boost"));
    // The first answer fills the receive buffer with 21 letters. The second, five characters long,
    // overwrites only the start, and the label shows 17 characters in all, ending at Q.
    pedal.setUploadReply(sim::Reply::whole("ABCDEFGHIJKLMNOPQRSTU"));
    ui().btnUpload->click();
    pedal.setUploadReply(sim::Reply::whole("xyz12"));
    ui().btnUpload->click();
    EXPECT_EQ(ui().lblStatus->text(), QStringLiteral("xyz12FGHIJKLMNOPQ"));
}

TEST_F(UploadTest, AnswerInTwoReadsShowsTheTextAfterEachRead)
{
    connectPedal();
    selectEffect(0, QStringLiteral("Clean Boost"));
    // The answer comes in two reads, and each read logs the receive buffer at that moment.
    pedal.setUploadReply(sim::Reply{{"first part ", "second"}, 3});
    ui().btnUpload->click();
    const QStringList received = log().filter(QStringLiteral("received: "));
    ASSERT_EQ(received.size(), 2);
    // "first part " is 11 characters, and six zero characters follow it, giving 17. The second
    // read's "second" then overwrites the first six characters, leaving "secondpart ".
    EXPECT_EQ(received[0], QStringLiteral("received: first part ") + QString(6, QChar(0)));
    EXPECT_EQ(received[1], QStringLiteral("received: secondpart ") + QString(6, QChar(0)));
    // The label holds the last received line without its 10-character "received: " prefix.
    EXPECT_EQ(ui().lblStatus->text(), received[1].mid(10));
}

TEST_F(UploadTest, NoEffectSelectedIsAMissingResource)
{
    connectPedal();
    // The timer is stopped first, so the check at the end shows that this failure path does not
    // start it again.
    main().Timer1->stop();
    ui().btnUpload->click();
    // With no effect selected the resource name is empty, which leaves two spaces in the message.
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{"Resource  not found"});
    EXPECT_TRUE(pedal.written().isEmpty());
    EXPECT_FALSE(main().Timer1->isActive());
}

TEST_F(UploadTest, ImpulseResponseCategorySendsOnlyAnImageMadeForTheSelectedEffect)
{
    connectPedal();
    const QByteArray spliced = program(QStringLiteral("IR Loader with Tone"));
    // An impulse-response image goes out only when IRProgramHex is set and IRProgramEffect names
    // the selected effect. In every other case the user is told to run Load IR first, and nothing
    // is logged.
    const struct {
        const char *selected;
        QString loaded;     // IRProgramHex
        const char *madeFor;
        bool sent;
    } cases[] = {
        {"Overdrive + IR", QString(), "", false},  // before any Load IR
        {"Distortion + IR", protocol::hex::fromBytes(spliced), "Distortion + IR", true},
        {"Overdrive + IR", protocol::hex::fromBytes(spliced), "Distortion + IR", false},
        {"IR Loader with Tone", protocol::hex::fromBytes(spliced), "Distortion + IR", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selected);
        app->main.IRProgramHex = c.loaded;
        app->main.IRProgramEffect = QString::fromLatin1(c.madeFor);
        selectEffect(5, QString::fromLatin1(c.selected));
        pedal.clearWritten();
        const int before = log().size();
        ui().btnUpload->click();
        if (c.sent) {
            EXPECT_EQ(pedal.written(), spliced);
            EXPECT_TRUE(log().contains(QStringLiteral("file content size: %1").arg(spliced.size())));
            EXPECT_EQ(dialogs.texts(), QStringList{"Upload the selected effect?"});
        } else {
            EXPECT_TRUE(pedal.written().isEmpty());
            EXPECT_EQ(logSince(before), QStringList());
            EXPECT_EQ(dialogs.texts(), QStringList{"Load an impulse response for the selected effect first "
                                                   "(File, Load IR), then upload."});
        }
        // Uploading never changes the loaded IR hex, whether or not the image was sent.
        EXPECT_EQ(app->main.IRProgramHex, c.loaded);
    }
}

TEST_F(UploadTest, AnImageWhoseHexStopsPartWayIsRefusedAndNothingIsSent)
{
    connectPedal();
    // An earlier upload leaves its bytes in the transmit buffer.
    selectEffect(0, QStringLiteral("Clean Boost"));
    // This upload leaves Clean Boost's bytes in the transmit buffer. A partly decoded image would
    // therefore show up as a write, and the check below would catch it.
    ui().btnUpload->click();
    pedal.clearWritten();

    selectEffect(5, QStringLiteral("Distortion + IR"));
    // The 12 hex digits describe 6 bytes. The first two decode, so the error names byte 3, the
    // first "ZZ" pair.
    app->main.IRProgramHex = QStringLiteral("0102ZZZZZZZZ");
    app->main.IRProgramEffect = QStringLiteral("Distortion + IR");
    ui().btnUpload->click();
    EXPECT_TRUE(pedal.written().isEmpty());
    const QStringList errors = dialogs.texts(ScriptedDialogs::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("byte 3 of 6"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Nothing was sent"))) << errors[0].toStdString();
}

TEST_F(UploadTest, WithNoDeviceOpenTheWriteAndTheWaitFail)
{
    // The pedal is never connected, and Upload is enabled by hand so the click reaches the upload
    // code.
    selectEffect(0, QStringLiteral("Clean Boost"));
    app->fx.MinValues.fill(5);
    ui().btnUpload->setEnabled(true);
    ui().btnUpload->click();
    // Both the write and the wait for an answer fail on the invalid handle, each with its own box,
    // after the confirm box.
    EXPECT_EQ(dialogs.texts(), (QStringList{"Upload the selected effect?", "FT_Write - Invalid handle...",
                                            "FT_GetQueueStatus - Invalid handle..."}));
    EXPECT_EQ(ui().lblStatus->text(), QStringLiteral("Uploading..."));
    EXPECT_EQ(app->fx.MinValues[0], 5u);  // not reset: the upload ended at the wait
}

// The user gives up on a silent pedal: the image went out, so the outcome is
// not known, and the status under the button says so, also after a new Connect.
TEST_F(UploadTest, SilentPedalWaitEndsWithDisconnectAndAnUnknownOutcome)
{
    connectPedal();
    selectEffect(0, QStringLiteral("Clean Boost"));
    // The pedal never answers the upload. After 30 ms the timer fires a Disconnect while the
    // upload is still waiting.
    pedal.setUploadReply(std::nullopt);
    QTimer::singleShot(30, &main(), [this] { main().menuDisconnect->trigger(); });
    ui().btnUpload->click();
    EXPECT_EQ(pedal.uploadCount(), 1);
    EXPECT_EQ(ui().lblStatus->text(), QStringLiteral("Upload outcome unknown"));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm).size(), 1);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message),
              QStringList{"The connection was closed before the pedal answered the upload, so whether it runs the "
                          "effect is not known. Connect again and upload it once more, or ask with Open FX which "
                          "effect it runs."});
    EXPECT_TRUE(main().menuConnect->isEnabled());
    // Connecting again does not clear the unknown outcome from the status label.
    connectPedal();
    EXPECT_EQ(ui().lblStatus->text(), QStringLiteral("Upload outcome unknown"));
}

// The answer was read whole when the user disconnected, before the read that
// finds the line quiet: the outcome is known, and shown as without the Disconnect.
TEST_F(UploadTest, AnAnswerReadBeforeADisconnectIsTheOutcome)
{
    connectPedal();
    selectEffect(0, QStringLiteral("Clean Boost"));
    // A nonzero minimum is set so that the reset after the pedal's answer can be seen.
    app->fx.MinValues[0] = 400;
    pedal.setUploadReply(sim::Reply::whole("Upload OK: 1234\r\n"));
    // On the first read the hook removes itself and queues a Disconnect. That Disconnect runs only
    // after the read has returned the whole answer.
    pedal.setReadHook([this](std::uint32_t) {
        pedal.setReadHook(nullptr);
        QTimer::singleShot(0, &main(), [this] { main().menuDisconnect->trigger(); });
    });
    ui().btnUpload->click();
    EXPECT_EQ(ui().lblStatus->text(), QStringLiteral("Upload OK: 1234\r\n"));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message), QStringList());
    EXPECT_EQ(log().filter(QStringLiteral("unknown")), QStringList());
    EXPECT_EQ(app->fx.MinValues[0], 0u);  // reset, as after every upload the pedal took
    EXPECT_TRUE(main().menuConnect->isEnabled());
}

}  // namespace
