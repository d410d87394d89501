/*
 * Implements the main window. The constructor builds widgets, timers and menus, then wires every
 * signal to a handler run through handle(), so an exception becomes an error box instead of
 * crossing the event loop. FormCreate lists devices, sets the serial line and disables the command
 * buttons, then runs the rest of start-up under one guard. beforeWait() takes a snapshot of the
 * link, effect and parameter window before a wait, and changedDuring() compares against it
 * afterwards. closeEvent and eventFilter handle quitting during a firmware run and the lists'
 * keys.
 */
#include "editor/main.h"

#include "editor/version_check.h"
#include "fx_parameters/FXParameters.h"
#include "protocol/hex_codec.h"
#include "protocol/pedal_connection.h"
#include "window_context/documents_folder.h"
#include "window_context/handler_guard.h"
#include "window_context/main_window_context.h"
#include "ui_TformMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTimer>

// One known description gets a fixed display name; any other is shown as its bytes read as
// eight-bit text.
QString pedalDisplayName(const QByteArray &description)
{
    if (description == "FT230X Basic UART")
        return QStringLiteral("Vireo");
    return protocol::eightBitText(description);
}

TformMain::TformMain(const MainWindowContext &context)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TformMain>()), ctx_(context)
{
    // Must come first: every later line reaches widgets that setupUi creates.
    ui->setupUi(this);
    // The width matches the menu bar's fixed 399 pixels set in buildMenus.
    setFixedSize(399, 480);
    restingRequest_ = RestingButton(ui->btnRequest);
    restingAssign_ = RestingButton(ui->btnAssign);
    restingOpenEffect_ = RestingButton(ui->btnOpenEffect);
    // The label takes ownership of the effect, which dims the serial number to half opacity.
    auto *opacity = new QGraphicsOpacityEffect(ui->lblSerialNumber);
    opacity->setOpacity(0.5);
    ui->lblSerialNumber->setGraphicsEffect(opacity);
    // The pedal's answer may hold a line end: keep its first line readable.
    ui->lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Both timers are parented to the window, so they are deleted with it. This one is started in
    // FormCreate.
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TformMain::Timer1Timer);
    // Not started here; each timeout runs the web version check inside the handler guard.
    TimerCheckWebVersion = new QTimer(this);
    TimerCheckWebVersion->setInterval(1000);
    connect(TimerCheckWebVersion, &QTimer::timeout, this,
            [this] { handle([this] { checkmostrecentversiononwebsite(); }); });

    // Must run before FormCreate, which writes the version into menuAppVersion's text.
    buildMenus();
    connect(ui->btnUpload, &QPushButton::clicked, this, [this] { handle([this] { btnUploadClick(); }); });
    connect(ui->btnGetFXInfo, &QPushButton::clicked, this, [this] { handle([this] { btnGetFXInfoClick(); }); });
    connect(ui->btnUploadFile, &QPushButton::clicked, this, [this] { handle([this] { btnUploadFileClick(); }); });
    connect(ui->btnTest, &QPushButton::clicked, this, [this] { handle([this] { btnTestClick(); }); });
    connect(ui->btnOpenEffect, &QPushButton::clicked, this, [this] { handle([this] { btnOpenEffectClick(); }); });
    connect(ui->btnRequest, &QPushButton::clicked, this, [this] { handle([this] { btnRequestClick(); }); });
    connect(ui->btnAssign, &QPushButton::clicked, this, [this] { handle([this] { btnAssignClick(); }); });
    connect(ui->btnStoreSettingsOnPedal, &QPushButton::clicked, this,
            [this] { handle([this] { btnStoreSettingsOnPedalClick(); }); });
    connect(ui->chkFirmwareUpgradeMode, &QCheckBox::toggled, this,
            [this] { handle([this] { chkFirmwareUpgradeModeChange(); }); });
    connect(ui->chkLiveRequest, &QCheckBox::toggled, this, [this] { handle([this] { chkLiveRequestChange(); }); });
    // The clicked item is ignored; effetto_cliccato works from the list's selection.
    connect(ui->lstEffects, &QListWidget::itemClicked, this,
            [this] { handle([this] { effetto_cliccato(); }); });
    connect(ui->lstCategory, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { handle([this, item] { categoryItemClicked(item); }); });
    // Key presses on both lists pass through eventFilter before the lists see them.
    ui->lstEffects->installEventFilter(this);
    ui->lstCategory->installEventFilter(this);

    // Runs last, once every widget, timer and menu it touches exists.
    FormCreate();
}

TformMain::~TformMain() = default;

// The handler is taken by value and run by guarded(), which shows any error in a box through the
// context's dialog service.
template <typename Handler>
void TformMain::handle(Handler handler)
{
    guarded(ctx_.dialogs, handler);
}

void TformMain::buildMenus()
{
    MenuBar1 = new QMenuBar(this);
    MenuBar1->setNativeMenuBar(false);
    MenuBar1->setGeometry(0, 0, 399, 24);
    MenuBar1->setFixedSize(399, 24);  // a style sheet must not resize it

    // Adds an action and connects its trigger to the member handler through handle(). A null
    // handler gives an action with no connection, as used for Quick Start and the two version
    // lines.
    auto item = [this](QMenu *menu, const QString &text, void (TformMain::*handler)()) {
        QAction *action = menu->addAction(text);
        if (handler)
            connect(action, &QAction::triggered, this, [this, handler] { handle([this, handler] { (this->*handler)(); }); });
        return action;
    };

    menuFile = MenuBar1->addMenu(QStringLiteral("File"));
    menuLoadConfiguration = item(menuFile, QStringLiteral("Load Configuration"), &TformMain::menuLoadConfigurationClick);
    menuSaveConfiguration = item(menuFile, QStringLiteral("Save Configuration"), &TformMain::menuSaveConfigurationClick);
    menuLoadIR = item(menuFile, QStringLiteral("Load IR"), &TformMain::menuLoadIRClick);
    menuLoadIR->setEnabled(false);

    menuConnection = MenuBar1->addMenu(QStringLiteral("Connection"));
    menuScan = item(menuConnection, QStringLiteral("Scan"), &TformMain::menuScanClick);
    menuConnect = item(menuConnection, QStringLiteral("Connect"), &TformMain::menuConnectClick);
    menuDisconnect = item(menuConnection, QStringLiteral("Disconnect"), &TformMain::menuDisconnectClick);
    menuDisconnect->setEnabled(false);

    menuSettings = MenuBar1->addMenu(QStringLiteral("Settings"));
    menuLiveEnable = item(menuSettings, QStringLiteral("Alive Parameters!"), &TformMain::menuLiveEnableClick);
    menuLiveEnable->setCheckable(true);
    menuLiveEnable->setVisible(false);
    menuLook = menuSettings->addMenu(QStringLiteral("Look"));

    menuFirmwareUpgrade = MenuBar1->addMenu(QStringLiteral("Firmware Upgrade"));
    menuFirmwareUpgradeMode =
        item(menuFirmwareUpgrade, QStringLiteral("Upgrade Mode"), &TformMain::menuFirmwareUpgradeModeClick);
    menuFirmwareUpgradeMode->setCheckable(true);
    menuStartFirmwareUpgrade = item(menuFirmwareUpgrade, QStringLiteral("Start Firmware Upgrade"),
                                    &TformMain::menuStartFirmwareUpgradeClick);
    menuStartFirmwareUpgrade->setEnabled(false);

    menuHelp = MenuBar1->addMenu(QStringLiteral("Help"));
    menuQuickStart = item(menuHelp, QStringLiteral("Quick Start"), nullptr);
    menuQuickStart->setVisible(false);
    menuSupport = item(menuHelp, QStringLiteral("Support"), &TformMain::menuSupportClick);
    // Its text is completed in FormCreate once the app version is known.
    menuAppVersion = item(menuHelp, QStringLiteral("Version: "), nullptr);
    menuAppVersion->setEnabled(false);
    menuNewAppVersion = item(menuHelp, QStringLiteral("New version available:"), nullptr);
    menuNewAppVersion->setEnabled(false);
}

void TformMain::FormCreate()
{
    MainUnit &main = ctx_.main;

    ctx_.exchange.showUsbErrors();
    Timer1->start();
    listDevicesSilently();

    // The serial parameters all come from the one protocol::kPedalLine description.
    const protocol::SerialLine &line = protocol::kPedalLine;
    ctx_.exchange.setSerialSettings(line.baudRate, line.wordLength, line.stopBits, line.parity);

    main.FirmwareUpgradeMode = false;
    main.EffectOnPedal = false;

    // The command buttons start disabled and stay so until other handlers enable them.
    ui->btnRequest->setEnabled(false);
    ui->btnAssign->setEnabled(false);
    ui->btnStoreSettingsOnPedal->setEnabled(false);
    ui->btnUpload->setEnabled(false);
    ui->btnOpenEffect->setEnabled(false);
    ui->btnUploadFile->setVisible(false);
    ui->btnTest->setVisible(false);
    ui->chkLiveRequest->setVisible(false);

    // Errors from here on end the start-up, as in any handler; the window still opens.
    guarded(ctx_.dialogs, [&] {
        create_categories();
        reset_min_max_array();
        prepareVersionRequest();
        main.AppVersion = GetAppVersion();
        menuAppVersion->setText(menuAppVersion->text() + QLatin1Char(' ') + main.AppVersion);
        // The folder is ensured before its subfolder, which lies inside it.
        EnsureDocumentsFolder(documents::KalvenFolder);
        EnsureDocumentsSubfolder(documents::KalvenFolder, documents::PedalFolder);
        BuildLookMenu();
        LoadStyleSetting();
    });
}

void TformMain::listDevicesSilently()
{
    protocol::PedalExchange &pedal = ctx_.exchange;
    const D2XXUnit &link = pedal.link();
    pedal.GetFTDeviceCount();
    // UsbDeviceCount is set by GetFTDeviceCount. With zero devices the loop does nothing and both
    // labels keep their text.
    for (std::uint32_t i = 0; i < link.UsbDeviceCount; ++i) {
        pedal.GetFTDeviceSerialNo(i);
        // Each device's serial number is appended to the label, while DeviceSerialNumber and the
        // device name keep only the last device's. With two devices A and B, the label ends in
        // "AB" and the name is B's.
        ui->lblSerialNumber->setText(ui->lblSerialNumber->text() + protocol::eightBitText(link.FT_Device_String));
        ctx_.main.DeviceSerialNumber = protocol::eightBitText(link.FT_Device_String);
        pedal.GetFTDeviceDescription(i);
        // FT_Device_String now holds the description, which replaced the serial number read into
        // the same buffer above.
        ui->lblDeviceName->setText(pedalDisplayName(link.FT_Device_String));
    }
}

void TformMain::Timer1Timer()
{
}

void TformMain::parameterWindowClosed()
{
    // With the parameter window gone, Request and Assign have no controls to act on.
    ui->btnRequest->setEnabled(false);
    ui->btnAssign->setEnabled(false);
}

void TformMain::parameterValuesApplied()
{
    // Applying a read may send, and in the failure box of that send the user
    // may have closed the link or the window, or chosen another effect: the
    // handler that did so has set Request.
    if (readApplied_ && changedDuring(*readApplied_) != WaitChange::None)
        return;
    restingRequest_.wake();
}

// A missing parameter window counts as showing 0 with edit mark 0.
TformMain::BeforeWait TformMain::beforeWait() const
{
    const TformFXParameters *window = ctx_.formFXParameters;
    return {ctx_.exchange.linkOpening(), ctx_.main.SelectedEffectName, window ? window->showing() : 0,
            window ? window->editMark() : 0};
}

// Checks run in a fixed order and the first difference wins: if the link closed and the effect
// also changed, the result is LinkClosed.
TformMain::WaitChange TformMain::changedDuring(const BeforeWait &before) const
{
    if (ctx_.exchange.linkOpening() != before.linkOpening)
        return WaitChange::LinkClosed;
    if (ctx_.main.SelectedEffectName != before.effect)
        return WaitChange::EffectChanged;
    // A window shown again has new controls and counts, whatever effect it shows.
    const TformFXParameters *window = ctx_.formFXParameters;
    // An unchanged showing count means None even if the window is now hidden. A changed count
    // means WindowShownAgain if the window is visible, otherwise WindowClosed; a destroyed window
    // compares as 0.
    if ((window ? window->showing() : 0) == before.windowShowing)
        return WaitChange::None;
    return window && window->isVisible() ? WaitChange::WindowShownAgain : WaitChange::WindowClosed;
}

// None has no text and yields an empty string.
QString TformMain::changeText(WaitChange change)
{
    switch (change) {
    case WaitChange::None:
        break;
    case WaitChange::LinkClosed:
        return QStringLiteral("The connection was closed");
    case WaitChange::EffectChanged:
        return QStringLiteral("Another effect was chosen");
    case WaitChange::WindowClosed:
        return QStringLiteral("The parameter window was closed");
    case WaitChange::WindowShownAgain:
        return QStringLiteral("The parameter window was shown again for a new choice");
    }
    return QString();
}

bool TformMain::pedalCommandsAllowed() const
{
    return !ctx_.exchange.toBootloader();
}

// The confirm box defaults to No, so only an explicit Yes quits during a firmware run.
void TformMain::closeEvent(QCloseEvent *event)
{
    // A run stopped in the middle leaves the pedal in its bootloader, inside a
    // command: the run goes on unless the user is sure.
    if (firmwareRunning_ &&
        ctx_.dialogs.confirm(QStringLiteral("A firmware upgrade is running. Quitting now stops it in the middle of a "
                                            "command: the pedal stays in its bootloader until an upgrade is run to "
                                            "the end. Quit anyway?"),
                             DialogService::Answer::No) != DialogService::Answer::Yes) {
        event->ignore();
        return;
    }
    // Closing the main window ends the program, also from inside a wait:
    // every wait ends at once, and the event loop the program runs in ends
    // only once the handler that waited has returned.
    ctx_.exchange.abort();
    event->accept();
    QCoreApplication::quit();
}

bool TformMain::eventFilter(QObject *watched, QEvent *event)
{
    // Category key presses are handled entirely by categoryKeyPressed and never reach the list
    // itself.
    if (watched == ui->lstCategory && event->type() == QEvent::KeyPress) {
        categoryKeyPressed(static_cast<QKeyEvent *>(event));
        return true;
    }
    if (watched != ui->lstEffects || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    QListWidget *list = ui->lstEffects;
    // The selected row before the key is kept to detect whether the key moved the selection.
    const int before = selectedRow(list);
    bool arrow = false;
    // If move_up_or_down throws, `arrow` stays false and the key still goes to the list.
    handle([&] { arrow = move_up_or_down(static_cast<QKeyEvent *>(event)->key()); });
    // The list's own keys (Home, End, a letter) run here, so that the row
    // they select is known; the arrows must not move the selection twice.
    // A key the list ignores still goes on to the window.
    if (!arrow)
        static_cast<QObject *>(list)->event(event);
    // The row the list shows selected is the selected effect, whatever key
    // moved it there.
    const int row = selectedRow(list);
    // No row selected (-1) or an unchanged row runs no effect click. The key is consumed in every
    // case.
    if (row >= 0 && row != before)
        handle([this] { effetto_cliccato(); });
    return true;
}
