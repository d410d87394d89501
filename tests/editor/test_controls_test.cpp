#include "support/editor_fixture.h"
#include "support/file_reads.h"

#include <QFile>
#include <QPushButton>

namespace {

class TestControlsTest : public EditorTest {
protected:
    void SetUp() override
    {
        // Only the scripted replies: the files sent here are pedal messages too.
        pedal.setSilent(true);
        start();
    }

    // Chooses the file in the dialog (none: cancelled) and clicks the hidden button.
    void uploadFile(const QString &path)
    {
        if (!path.isEmpty())
            dialogs.files.push_back(path);
        ui().btnUploadFile->click();
    }

    // What "received: " shows: the whole receive buffer, one character a byte.
    static QString receivedLine(const QByteArray &buffer)
    {
        QByteArray whole = buffer;
        whole.append(QByteArray(65536 - buffer.size(), '\0'));
        return QStringLiteral("received: ") + QString::fromLatin1(whole);
    }

    QStringList logSince(qsizetype line) const { return log().mid(line); }
};

TEST_F(TestControlsTest, UploadFileSendsThePairsAndLogsTheWholeReceiveBuffer)
{
    connectPedal();
    // The dialog is shared: Upload File keeps the filter Load IR set on it.
    selectEffect(MainUnit::kImpulseResponseCategory, QStringLiteral("Overdrive + IR"));
    main().menuLoadIR->trigger();  // cancelled
    dialogs.clear();
    const QString path = writeFile(QStringLiteral("test file.hex"), "0500");
    pedal.clearWritten();
    pedal.queueReply(sim::Reply::whole("pedal says hi"));
    const qsizetype before = log().size();

    uploadFile(path);

    EXPECT_EQ(pedal.written(), QByteArray("\x05\x00", 2));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::OpenFile), QStringList{"Wave Files (*.wav)|*.wav"});
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(logSince(before), (QStringList{path, "test file.hex", "0500", "4", "num of bytes: 2",
                                             "write to device", receivedLine("pedal says hi")}));
    EXPECT_FALSE(app->exchange.busy());
}

TEST_F(TestControlsTest, ALineEndCountsAsAPairAndSendsWhatTheBufferHeldThere)
{
    connectPedal();
    pedal.queueReply(sim::Reply::whole("first reply"));
    uploadFile(writeFile(QStringLiteral("three.hex"), "050007"));
    pedal.clearWritten();
    pedal.queueReply(sim::Reply::whole("ok"));
    const qsizetype before = log().size();

    const QString path = writeFile(QStringLiteral("crlf.hex"), "0500\r\n");
    uploadFile(path);

    // The third byte is the one the first file left in the transmit buffer.
    EXPECT_EQ(pedal.written(), QByteArray("\x05\x00\x07", 3));
    // The text's line end shows as a line break; older bytes stand behind the shorter reply.
    EXPECT_EQ(logSince(before), (QStringList{path, "crlf.hex", "0500", "", "6", "num of bytes: 2",
                                             "write to device", receivedLine("okrst reply")}));
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Error).isEmpty());
}

TEST_F(TestControlsTest, OnlyWhatFitsTheTransmitBufferIsSent)
{
    // The widest file read: 65536 pairs and an odd digit, four bytes each behind their mark.
    QByteArray utf32("\xFF\xFE\0\0", 4);
    for (int i = 0; i < 2 * 65536 + 1; ++i)
        utf32.append("A\0\0\0", 4);
    ASSERT_EQ(utf32.size(), 524296);
    const struct {
        const char *name;
        QByteArray file;
        int pairs;
        bool sent;
    } cases[] = {
        {"exactly the buffer", QByteArray(2 * 65536, 'A'), 65536, true},
        {"the buffer and an odd digit, four bytes a character", utf32, 65536, true},
        {"one pair more", QByteArray(2 * 65537, 'A'), 65537, false},
    };
    connectPedal();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pedal.clearWritten();
        dialogs.clear();
        pedal.queueReply(sim::Reply::whole("done"));
        const QString path = writeFile(QStringLiteral("big.hex"), c.file);

        uploadFile(path);

        if (c.sent) {
            EXPECT_EQ(pedal.written(), QByteArray(c.pairs, '\xAA'));
            EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Error).isEmpty());
            EXPECT_EQ(log().last(), receivedLine("done"));
        } else {
            EXPECT_TRUE(pedal.written().isEmpty());
            EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error),
                      QStringList{"The file holds 65537 byte pairs; at most 65536 fit the transmit buffer. "
                                  "Nothing was sent to the pedal."});
            EXPECT_EQ(log().last(), QString::number(2 * c.pairs));
            // The reply was not waited for: it is still queued for the next reader.
            pedal.clearWritten();
            uploadFile(QString());
            EXPECT_EQ(log().last(), receivedLine("done"));
        }
    }
}

TEST_F(TestControlsTest, WithoutAFileTheReplyIsStillAwaited)
{
    const struct {
        const char *name;
        bool connected;
        QStringList boxes;
        QStringList logged;
    } cases[] = {
        {"connected", true, {""}, {receivedLine("late news")}},
        {"no device open", false, {"", "FT_GetQueueStatus - Invalid handle..."}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        if (c.connected)
            connectPedal();
        pedal.clearWritten();
        pedal.queueReply(sim::Reply::whole("late news"));
        const qsizetype before = log().size();

        uploadFile(QString());

        EXPECT_TRUE(pedal.written().isEmpty());
        EXPECT_EQ(dialogs.texts(), c.boxes);
        EXPECT_EQ(logSince(before), c.logged);
        app.reset();
        dialogs.clear();
    }
}

// A file that is not read whole sends nothing: the box says why, and one
// larger than any text the transmit buffer takes is refused unread.
TEST_F(TestControlsTest, AFileNotReadWholeSendsNothing)
{
    connectPedal();
    const QString huge = writeFile(QStringLiteral("huge.hex"), "0500");
    ASSERT_TRUE(QFile::resize(huge, 524297));
    const QString shortRead = filePath(QStringLiteral("short.hex"));
    ASSERT_TRUE(QFile::link(shortReadingFile(), shortRead));
    const QString folder = filePath(QStringLiteral("folder.hex"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char *what;
        QString path;
        QString error;  // the box starts with it
    } cases[] = {
        {"missing", filePath(QStringLiteral("gone.hex")), "Cannot open file \"" + filePath("gone.hex") + "\". "},
        {"a folder", folder,
         "Cannot open file \"" + folder + "\". It is a folder, a device or a pipe, not a file."},
        {"fewer bytes than its size says", shortRead, "Cannot read file \"" + shortRead + "\". Only "},
        {"more than a text of 65536 pairs can take", huge,
         "The file holds 524297 bytes, more than a text of 65536 byte pairs can take (at most 524296 bytes). "
         "Nothing was sent to the pedal."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        pedal.clearWritten();
        dialogs.clear();
        const FileReads reads(huge);
        // Should anything go out, the pedal answers: nothing waits for ever.
        pedal.queueReply(sim::Reply::whole("sent"));
        const qsizetype before = log().size();

        uploadFile(c.path);

        EXPECT_TRUE(pedal.written().isEmpty());
        EXPECT_EQ(logSince(before), (QStringList{c.path, QFileInfo(c.path).fileName()}));
        const QStringList errors = dialogs.texts(ScriptedDialogs::Kind::Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(c.error)) << errors.first().toStdString();
        EXPECT_FALSE(reads.any());
        EXPECT_FALSE(app->exchange.busy());
    }
}

TEST_F(TestControlsTest, TestCodeLogsTwoLinesAndSupportDoesNothing)
{
    const qsizetype before = log().size();
    ui().btnTest->click();
    EXPECT_EQ(logSince(before), (QStringList{"0000000A", "0A"}));

    main().menuSupport->trigger();
    EXPECT_EQ(logSince(before), (QStringList{"0000000A", "0A"}));
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(pedal.written().isEmpty());
    // Both buttons stay hidden.
    EXPECT_FALSE(ui().btnUploadFile->isVisible());
    EXPECT_FALSE(ui().btnTest->isVisible());
}

}  // namespace
