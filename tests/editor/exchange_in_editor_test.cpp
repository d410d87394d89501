#include "support/editor_fixture.h"

#include <QTimer>

namespace {

// The exchange as the editor wires it: its failure hook, its handlers
// refused during a wait, its windows' boxes and its closing.
class ExchangeInEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        start();
        connectPedal();
    }

    protocol::PedalExchange::Session session()
    {
        auto taken = app->exchange.begin();
        EXPECT_TRUE(taken);
        return std::move(*taken);
    }

    QString readReply() { return session().ReadReply(); }
};

TEST_F(ExchangeInEditorTest, WithNoDeviceTheWaitGivesUpAtOnce)
{
    main().menuDisconnect->trigger();
    main().Timer1->stop();
    const int linesBefore = log().size();
    EXPECT_EQ(readReply(), QString());
    EXPECT_EQ(dialogs.texts(), QStringList{"FT_GetQueueStatus - Invalid handle..."});
    EXPECT_TRUE(main().Timer1->isActive());
    EXPECT_EQ(log().size(), linesBefore);  // nothing logged
    EXPECT_EQ(pedal.purgeCount(usb::purgeRx), 0);
}

// The user's own Disconnect ends the wait: no driver box for the link the
// user closed, and nothing more goes to it.
TEST_F(ExchangeInEditorTest, DisconnectEndsAWaitForASilentPedal)
{
    pedal.setSilent(true);
    QTimer::singleShot(30, &main(), [this] { main().menuDisconnect->trigger(); });
    auto taken = session();
    EXPECT_FALSE(taken.WaitForReply());
    EXPECT_TRUE(taken.cutOff());
    taken.write(QByteArray("\x05\x00", 2));
    taken.purgeRx();
    EXPECT_EQ(taken.read(), 0u);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(pedal.written().isEmpty());
    EXPECT_EQ(pedal.purgeCount(usb::purgeRx), 0);
    EXPECT_TRUE(main().menuConnect->isEnabled());
}

// A box of another handler is up while a wait runs, and the pedal goes: the
// wait decides once, so the user sees one failure box, not one per poll.
TEST_F(ExchangeInEditorTest, UnpluggedUnderAnotherHandlersBoxGivesOneFailureBox)
{
    pedal.setSilent(true);
    const auto howTo = [](const QString &text) { return text.startsWith(QStringLiteral("How to load")); };
    // The user reads the how-to box for a while and closes each failure box at once.
    dialogs.shownForMs = [howTo](const QString &text) { return howTo(text) ? 400 : 5; };
    dialogs.whileShown = [this, howTo](const QString &text) {
        if (howTo(text))
            QTimer::singleShot(20, &main(), [this] { pedal.dropOffBus(); });
    };
    QTimer::singleShot(10, &main(), [this] { clickRow(ui().lstCategory, MainUnit::kImpulseResponseCategory); });

    EXPECT_FALSE(session().WaitForReply());
    const QStringList failures = dialogs.texts().filter(QStringLiteral("FT_GetQueueStatus"));
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.value(0), QStringLiteral("FT_GetQueueStatus - General IO error..."));
}

TEST_F(ExchangeInEditorTest, NoSecondExchangeStartsWhileOneWaits)
{
    // An upload clicked during the wait is refused: nothing of it reaches the
    // pedal, no confirmation is asked, and the waiting reader gets its reply.
    pedal.queueReply(sim::Reply::whole("reply", 30));
    QTimer::singleShot(5, &main(), [this] {
        EXPECT_TRUE(app->exchange.busy());
        EXPECT_FALSE(app->exchange.begin());
        ui().btnUpload->click();
    });
    EXPECT_EQ(readReply(), QStringLiteral("reply"));
    EXPECT_FALSE(app->exchange.busy());
    EXPECT_TRUE(pedal.written().isEmpty());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(ExchangeInEditorTest, ClosingOneEditorEndsItsWaitsOnly)
{
    pedal.setSilent(true);
    QTimer::singleShot(20, &main(), [this] { main().close(); });
    EXPECT_FALSE(session().WaitForReply());

    // The next editor of the same run starts with waits of its own.
    app->exchange.UsbClose();
    app.reset();
    pedal.setSilent(false);
    start();
    connectPedal();
    pedal.queueReply(sim::Reply::whole("fresh", 5));
    EXPECT_EQ(readReply(), QStringLiteral("fresh"));
}

}  // namespace
