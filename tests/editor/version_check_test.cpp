/*
 * Tests the editor's check for a newer release on a web page. versionPageUrl turns a host setting
 * into the page's https address, or an empty one. The fixture starts the editor with that host,
 * bypasses any system proxy and, by default, trusts the local test server's authority. Each test
 * lets the timer or runCheck start the request, waits for the menu item, the label or a dialog to
 * change, and compares them and what the server received. Table-driven tests reset the editor, the
 * dialogs and the server's records between cases, because the server and the dialog stub outlive
 * each editor.
 */
#include "editor/version_check.h"
#include "support/editor_fixture.h"
#include "support/version_page_server.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTimer>

namespace {

// In this table a URL comes only from a bare host name, an IPv4 address or a bracketed IPv6
// address, each with an optional decimal port from 1 to 65535. A scheme, path, query, fragment,
// user part, empty, zero or signed port, unbracketed IPv6 address, space or backslash gives an
// empty URL.
TEST(VersionPageUrl, OnlyAHostWithAnOptionalPortIsAccepted)
{
    const struct {
        const char *setting;
        const char *url;  // empty: no request
    } cases[] = {
        {"updates.example.org", "https://updates.example.org/download/vireo-version.php"},
        {"127.0.0.1:8443", "https://127.0.0.1:8443/download/vireo-version.php"},
        {"[::1]:8443", "https://[::1]:8443/download/vireo-version.php"},
        {"", ""},
        {"http://updates.example.org", ""},
        {"https://updates.example.org", ""},
        {"updates.example.org/other/page", ""},
        {"127.0.0.1:8443/other/page", ""},
        {"updates.example.org?page=2", ""},
        {"updates.example.org#top", ""},
        {"user@updates.example.org", ""},
        {"updates.example.org:", ""},
        {"updates.example.org:0", ""},
        {"updates.example.org:65536", ""},
        {"updates.example.org:+443", ""},
        {"updates.example.org:https", ""},
        {"::1", ""},
        {"[::1]/page", ""},
        {"updates example.org", ""},
        {"updates.example.org\\page", ""},
    };
    for (const auto &c : cases) {
        // All cases run under one test name, so the setting is put into any failure message to
        // tell which case failed.
        SCOPED_TRACE(c.setting);
        // The empty expected url of a rejected setting matches only if versionPageUrl returns a
        // URL whose string form is empty.
        EXPECT_EQ(versionPageUrl(QString::fromLatin1(c.setting)).toString(), QString::fromLatin1(c.url));
    }
}

// Each test owns one VersionPageServer for its whole length, while the editor in app is reset and
// started again per case.
class VersionCheckTest : public EditorTest {
protected:
    // Stops the test before any case runs if the local server could not be set up, so no case can
    // pass or fail for want of a server.
    void SetUp() override { ASSERT_TRUE(server.setupError().isEmpty()) << server.setupError().toStdString(); }

    // With trustServer false the server's authority is not added, so the TLS handshake with the
    // test server fails; the untrusted-certificate case relies on this.
    void startWithHost(const QString &host, bool trustServer = true)
    {
        InstallationSettings settings;
        settings.versionHost = host;
        start(settings);
        // Loopback only, whatever proxy the machine is set up with.
        main().NetHTTPClient1->setProxy(QNetworkProxy::NoProxy);
        if (trustServer)
            main().addVersionCheckCaCertificate(server.authority());
    }

    // Runs the check now rather than after the timer, and waits for its outcome.
    void runCheck()
    {
        // Calls what the timer would call, so a case does not wait for its one-second interval.
        main().checkmostrecentversiononwebsite();
        // The window is not held up: nothing has come back yet.
        EXPECT_EQ(menuText(), QStringLiteral("New version available:"));
        // Exactly one reply hangs under the network client right after the call, showing that a
        // single request was started and left to finish in the event loop.
        EXPECT_EQ(main().NetHTTPClient1->findChildren<QNetworkReply *>().size(), 1);
        // Any change of the menu text or any dialog box ends the wait; if neither comes, the
        // assertion stops the test.
        ASSERT_TRUE(waitUntil([this] { return menuText() != "New version available:" || !dialogs.boxes.empty(); }));
    }

    QString menuText() { return main().menuNewAppVersion->text(); }
    QString label() { return ui().lblShowNewVersion->text(); }

    VersionPageServer server;
};

// A one-second timer, set going at start, makes exactly one request with a 60-second transfer
// limit and stops once the answer is in.
TEST_F(VersionCheckTest, TheTimerAsksForTheVersionPageOnceAfterStart)
{
    server.answer(200, "OK", "7.0");
    startWithHost(server.hostSetting());
    EXPECT_TRUE(main().TimerCheckWebVersion->isActive());
    EXPECT_EQ(main().TimerCheckWebVersion->interval(), 1000);
    EXPECT_EQ(main().NetHTTPRequest1.transferTimeout(), 60000);

    // Only the event loop running the timer and the reply can light the label; nothing here calls
    // the check directly.
    ASSERT_TRUE(waitUntil([this] { return label() == "New version available!"; }));
    // The timer being inactive after the answer shows it fired once and was not restarted.
    EXPECT_FALSE(main().TimerCheckWebVersion->isActive());
    ASSERT_EQ(server.requests.size(), 1);
    const QByteArray head = server.requests.first();
    // The request asks for the fixed page path, and its Host header carries the setting as given,
    // port included.
    EXPECT_TRUE(head.startsWith("GET /download/vireo-version.php HTTP/1.1\r\n")) << head.toStdString();
    EXPECT_TRUE(head.contains("\r\nHost: " + server.hostSetting().toLatin1() + "\r\n")) << head.toStdString();
    EXPECT_EQ(menuText(), QStringLiteral("New version available: 7.0"));
    EXPECT_EQ(app->main.WebVersion, QStringLiteral("7.0"));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Decides whether the label lights by comparing the page's version with AppVersion part by part as
// numbers: 1.10 lights against 1.9, while 1.9 against 1.10 and 1.0 against 1.0.0 do not. A
// trailing line end still allows lighting, but any other trailing character or suffix does not.
TEST_F(VersionCheckTest, TheLabelLightsOnlyForALaterVersionNumber)
{
    // A 200000-character reason shows in the box as "Error: ", its first 80 characters and an
    // ellipsis.
    const QByteArray longReason(200000, 'r');
    const QByteArray longReasonBox = (QStringLiteral("Error: ") + QString(80, QLatin1Char('r')) + QChar(0x2026)).toUtf8();
    // Each case pairs the running version and the server's status, reason and body with what the
    // menu, the label and the dialogs must show afterwards.
    const struct {
        const char *name;
        const char *running;
        int status;
        const char *reason;
        const char *body;
        const char *menu;  // UTF-8
        bool lit;
        const char *message;  // empty: no box
    } cases[] = {
        {"newer", "1.0.0", 200, "OK", "1.0.1", "New version available: 1.0.1", true, ""},
        {"equal", "1.0.0", 200, "OK", "1.0.0", "New version available: 1.0.0", false, ""},
        {"equal, fewer parts", "1.0.0", 200, "OK", "1.0", "New version available: 1.0", false, ""},
        {"older", "1.2.0", 200, "OK", "1.1.9", "New version available: 1.1.9", false, ""},
        {"1.10 after 1.9", "1.9", 200, "OK", "1.10", "New version available: 1.10", true, ""},
        {"1.9 before 1.10", "1.10", 200, "OK", "1.9", "New version available: 1.9", false, ""},
        {"equal with a line end", "1.0.0", 200, "OK", "1.0.0\r\n", "New version available: 1.0.0\u240D\u240A", false, ""},
        {"newer with a line end", "1.0.0", 200, "OK", "1.0.1\n", "New version available: 1.0.1\u240A", true, ""},
        {"escape and bell", "1.0.0", 200, "OK", "1.0.1\x1B[2J\x07", "New version available: 1.0.1\u241B[2J\u2407",
         false, ""},
        // As it is, the override would turn the rest of the item around.
        {"right-to-left override", "1.0.0", 200, "OK", "1.0.1\u202E0.9",
         "New version available: 1.0.1\uFFFD0.9", false, ""},
        {"not a version", "1.0.0", 200, "OK", "<html>9</html>", "New version available: <html>9</html>", false, ""},
        {"version with a suffix", "1.0.0", 200, "OK", "2.0-beta", "New version available: 2.0-beta", false, ""},
        {"page missing", "1.0.0", 404, "Not Found", "9.9", "New version available: ", false, "Error: Not Found"},
        {"server failing", "1.0.0", 503, "Service Unavailable", "", "New version available: ", false,
         "Error: Service Unavailable"},
        {"a reason of 200 000 characters", "1.0.0", 500, longReason.constData(), "", "New version available: ", false,
         longReasonBox.constData()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.answer(c.status, c.reason, c.body);
        startWithHost(server.hostSetting());
        // Set after start but before the check, so the comparison uses this running version.
        app->main.AppVersion = QString::fromLatin1(c.running);
        runCheck();

        // Exactly one request per check, even for error statuses.
        EXPECT_EQ(server.requests.size(), 1);
        EXPECT_EQ(menuText(), QString::fromUtf8(c.menu));
        EXPECT_EQ(label(), c.lit ? QStringLiteral("New version available!") : QString());
        // An empty message means no box at all may appear.
        const QStringList expected = *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{};
        EXPECT_EQ(dialogs.texts(), expected);
        EXPECT_FALSE(main().TimerCheckWebVersion->isActive());

        // Destroying the editor and clearing the shared records makes the next case start with no
        // requests, boxes or timer left over.
        app.reset();
        server.requests.clear();
        dialogs.clear();
    }
}

// When no HTTP answer comes at all, only an error box appears. The menu keeps its text without the
// trailing space that any read answer, even an error status, leaves. WebVersion stays empty.
TEST_F(VersionCheckTest, NoReplyShowsTheErrorBoxAndChangesNothing)
{
    const struct {
        const char *name;
        QString host;
        bool trusted;
        const char *inMessage;
    } cases[] = {
        {"connection refused", QStringLiteral("127.0.0.1:%1").arg(closedLoopbackPort()), true, "refused"},
        {"untrusted certificate", server.hostSetting(), false, "SSL"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Connection refused comes from a loopback port with nothing listening. The untrusted case
        // reaches the real server without its authority.
        startWithHost(c.host, c.trusted);
        runCheck();

        const QStringList errors = dialogs.texts(ScriptedDialogs::Kind::Error);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        ASSERT_EQ(errors.size(), 1);
        // Only a word is checked, as the full text comes from the network layer.
        EXPECT_TRUE(errors.first().contains(QLatin1String(c.inMessage), Qt::CaseInsensitive))
            << errors.first().toStdString();
        EXPECT_EQ(menuText(), QStringLiteral("New version available:"));
        EXPECT_EQ(label(), QString());
        EXPECT_TRUE(app->main.WebVersion.isEmpty());
        // Nothing was asked of a server the editor does not trust.
        EXPECT_TRUE(server.requests.isEmpty());

        app.reset();
        dialogs.clear();
    }
}

// Shows that a body cut short, stalled, trickled, silent, over 1024 bytes or headed by endless
// headers never yields a version, and the label never lights. Each such case shows one error box
// naming the host and the cause. At exactly 1024 bytes the body is read, and the menu shows 80 of
// its characters and an ellipsis.
TEST_F(VersionCheckTest, AnAnswerThatIsNotWholeIsNeverAVersion)
{
    using Delivery = VersionPageServer::Delivery;
    // Takes the connection and never begins the secure channel.
    QTcpServer silent;
    // Port 0 lets the system pick a free port, read back through serverPort.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const QString silentHost = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    const QString stalled = QStringLiteral("The version check gave up: %1 sent nothing for 0.3 seconds.");
    // Long enough for the head to come on a slow machine.
    const QString unfinished = QStringLiteral("The version check gave up: %1 did not finish within 2 seconds.");
    const QString tooLong =
        QStringLiteral("The version check found no version number: %1 answered with more than 1024 bytes.");
    const QString headless = QStringLiteral("The version check gave up: %1 did not send the headers of its answer "
                                            "within 0.5 seconds.");
    // A version the label would light for, with blanks that trimming would drop.
    const auto padded = [](int size) { return QByteArray("99.0") + QByteArray(size - 4, ' '); };
    // Delivery sets how the server sends the answer: whole, cut or dropped after the head,
    // stalled, byte by byte, silent, or with headers that never end.
    const struct {
        const char *name;
        Delivery delivery;
        int status;
        QByteArray reason, body;
        QString host;  // empty: the server
        QString error;  // in the error box, %1 standing for the host; empty: no error box
        QString message;  // the message box; empty: none
        QString menu;
    } cases[] = {
        {"cut short after the head", Delivery::CutAfterHead, 200, "OK", "10.0.0", {}, QStringLiteral("closed"), {},
         QStringLiteral("New version available:")},
        {"cut short after a 404 head", Delivery::CutAfterHead, 404, "Not Found", "10.0.0", {},
         QStringLiteral("closed"), {}, QStringLiteral("New version available:")},
        {"dropped after the head", Delivery::DroppedAfterHead, 200, "OK", "10.0.0", {}, QStringLiteral("*"), {},
         QStringLiteral("New version available:")},
        {"stalled after the head", Delivery::StallAfterHead, 200, "OK", "10.0.0", {}, unfinished, {},
         QStringLiteral("New version available:")},
        {"stalled inside the body", Delivery::StallInBody, 200, "OK", "10.0.0", {}, unfinished, {},
         QStringLiteral("New version available:")},
        // Each byte comes well within the limit, the whole never does.
        {"a byte at a time", Delivery::Trickle, 200, "OK", QByteArray(500, '9'), {}, unfinished, {},
         QStringLiteral("New version available:")},
        {"silent after the request", Delivery::Silent, 200, "OK", "10.0.0", {}, stalled, {},
         QStringLiteral("New version available:")},
        {"silent from the start", Delivery::Whole, 200, "OK", "10.0.0", silentHost, stalled, {},
         QStringLiteral("New version available:")},
        {"a body of 10 MB", Delivery::Whole, 200, "OK", QByteArray(10 * 1024 * 1024, '9'), {}, tooLong, {},
         QStringLiteral("New version available:")},
        {"a body of 10 MB cut short", Delivery::CutAfterHead, 200, "OK", QByteArray(10 * 1024 * 1024, '9'), {},
         tooLong, {}, QStringLiteral("New version available:")},
        {"a 404 with a body of 10 MB", Delivery::Whole, 404, "Not Found", QByteArray(10 * 1024 * 1024, '9'), {}, {},
         QStringLiteral("Error: Not Found"), QStringLiteral("New version available: ")},
        // Past the limit the transfer ends at once, though the server would hold it open for ever.
        {"a body of 10 KB stalled halfway", Delivery::StallInBody, 200, "OK", QByteArray(10 * 1024, '9'), {}, tooLong,
         {}, QStringLiteral("New version available:")},
        // Half of 4000 bytes come: past the limit, then the end or nothing.
        {"a version and blanks cut short past the limit", Delivery::CutAfterHead, 200, "OK", padded(4000), {},
         tooLong, {}, QStringLiteral("New version available:")},
        {"a version and blanks stalled past the limit", Delivery::StallInBody, 200, "OK", padded(4000), {}, tooLong,
         {}, QStringLiteral("New version available:")},
        {"a version and blanks cut short below the limit", Delivery::CutAfterHead, 200, "OK", padded(2000), {},
         QStringLiteral("closed"), {}, QStringLiteral("New version available:")},
        {"a whole version and blanks just past the limit", Delivery::Whole, 200, "OK", padded(1025), {}, tooLong, {},
         QStringLiteral("New version available:")},
        {"a body at the limit", Delivery::Whole, 200, "OK", QByteArray(1024, 'v'), {}, {}, {},
         QStringLiteral("New version available: ") + QString(80, QLatin1Char('v')) + QChar(0x2026)},
        // Qt reads headers whole however long they are; the server would go on for ever.
        {"headers without end", Delivery::EndlessHead, 200, "OK", "99.0", {}, headless, {},
         QStringLiteral("New version available:")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.answer(c.status, c.reason, c.body);
        server.deliver(c.delivery);
        // Only the silent-from-the-start case names its own host, the QTcpServer that never
        // answers the handshake.
        const QString host = c.host.isEmpty() ? server.hostSetting() : c.host;
        startWithHost(host);
        // Only where the time-out is the outcome: writing 10 MB can hold the loop up for longer.
        if (c.error == stalled)
            main().NetHTTPRequest1.setTransferTimeout(300);
        if (c.error == unfinished)
            main().NetHTTPRequest1.setTransferTimeout(2000);
        // The header limit is cut to 500 ms only for the endless-head case, matching the 0.5
        // seconds its message names.
        if (c.error == headless)
            main().versionHeadTimeoutMs = 500;
        runCheck();
        // These deliveries leave the test server holding the connection open. For them the test
        // waits until the client has closed it, showing that a check that gives up also ends the
        // connection.
        const bool heldOpen = c.delivery == Delivery::StallAfterHead || c.delivery == Delivery::StallInBody ||
                              c.delivery == Delivery::Trickle || c.delivery == Delivery::Silent ||
                              c.delivery == Delivery::EndlessHead;
        if (c.host.isEmpty() && heldOpen) {
            EXPECT_TRUE(waitUntil([this] { return server.closedByClient == 1; }));
        }

        // Messages with %1 get the host actually used, so the silent case names its own port.
        const QString error = c.error.contains(QLatin1String("%1")) ? c.error.arg(host) : c.error;
        const QStringList errors = dialogs.texts(ScriptedDialogs::Kind::Error);
        if (error.isEmpty()) {
            EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
        } else {
            ASSERT_EQ(errors.size(), 1);
            // A dropped connection is named differently by each TLS library: any error will do.
            if (error != QLatin1String("*")) {
                EXPECT_TRUE(errors.first().contains(error, Qt::CaseInsensitive)) << errors.first().toStdString();
            }
        }
        // Only the 404 case shows a plain message box; its oversized body is never read as a
        // version.
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message),
                  c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(menuText(), c.menu);
        EXPECT_EQ(label(), QString());

        app.reset();
        dialogs.clear();
        // Resets the count of client-closed connections so the next held-open case waits for its
        // own close.
        server.closedByClient = 0;
    }
}

// A redirect to a relative path on the configured site is followed and read. An absolute location
// on another site stops the check with an error box naming both addresses, and no connection
// reaches the other server.
TEST_F(VersionCheckTest, RedirectsAreFollowedOnlyOnTheConfiguredSite)
{
    VersionPageServer other;
    ASSERT_TRUE(other.setupError().isEmpty()) << other.setupError().toStdString();
    other.answer(200, "OK", "9.9.9");
    // The redirect target is the other server's copy of the same page path, served over https.
    const QByteArray elsewhere = "https://" + other.hostSetting().toLatin1() + "/download/vireo-version.php";
    const struct {
        const char *name;
        QByteArray location;
        QString menu;
        QString error;  // empty: no box
    } cases[] = {
        {"another page of the same site", "/download/moved.php", QStringLiteral("New version available: 9.0.0"), {}},
        {"another site", elsewhere, QStringLiteral("New version available:"),
         QStringLiteral("The version check stopped: %1 sends it on to another site (%2), and the check reads only "
                        "the site it is set to. Set the version check's host (in KALVEN_Editor.ini) to the site that "
                        "serves the page.")
             .arg(server.hostSetting(), QString::fromLatin1(elsewhere))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The version page answers with a redirect to the case's location, while the moved page on
        // this server answers 9.0.0.
        server.redirect(c.location, "/download/vireo-version.php");
        server.answer(200, "OK", "9.0.0", "/download/moved.php");
        startWithHost(server.hostSetting());
        // Followed, the other site would be trusted and answer.
        main().addVersionCheckCaCertificate(other.authority());
        runCheck();

        EXPECT_EQ(menuText(), c.menu);
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), c.error.isEmpty() ? QStringList{} : QStringList{c.error});
        // Zero connections shows the other site was never contacted, not merely that its answer
        // was ignored.
        EXPECT_EQ(other.connections, 0);

        app.reset();
        dialogs.clear();
    }
}

// Each of these settings is rejected by versionPageUrl. Checking then starts no request, stops the
// timer, opens no connection and shows nothing.
TEST_F(VersionCheckTest, NoUsableHostMeansNoRequest)
{
    const QString live = server.hostSetting();
    const QString hosts[] = {
        QString(),
        live + QStringLiteral("/other/page"),
        QStringLiteral("http://") + live,
        live + QStringLiteral("?page=2"),
    };
    for (const QString &host : hosts) {
        SCOPED_TRACE(host.toStdString());
        startWithHost(host);
        main().checkmostrecentversiononwebsite();
        EXPECT_FALSE(main().TimerCheckWebVersion->isActive());
        EXPECT_TRUE(main().NetHTTPClient1->findChildren<QNetworkReply *>().isEmpty());
        // Lets any queued connection attempt run before the server's connection count is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(server.connections, 0);
        EXPECT_EQ(menuText(), QStringLiteral("New version available:"));
        EXPECT_EQ(label(), QString());
        EXPECT_TRUE(dialogs.boxes.empty());
        app.reset();
    }
}

// Shows that destroying the editor while its request waits shows no dialog.
TEST_F(VersionCheckTest, ClosingTheEditorWhileTheCheckWaitsShowsNothing)
{
    // Takes the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    startWithHost(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    main().checkmostrecentversiononwebsite();
    // Waiting for the pending connection makes sure the request is in flight before the editor
    // goes.
    ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));

    app.reset();
    // Runs any events left by the abandoned request, so a box raised from them would be caught.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.boxes.empty());
}

}  // namespace
