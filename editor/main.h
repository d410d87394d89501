#pragma once

#include "editor/resting_button.h"
#include "window_context/main_unit.h"

#include <QNetworkRequest>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

struct MainWindowContext;
class QAction;
class QKeyEvent;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMenuBar;
class QNetworkAccessManager;
class QNetworkReply;
class QSslCertificate;
class QTimer;

namespace protocol {
struct EffectInfoReply;
}

namespace Ui {
class TformMain;
}

// The main window: connection, catalogue, upload and every whole-effect command.
class TformMain : public QWidget {
    Q_OBJECT

public:
    explicit TformMain(const MainWindowContext &context);
    ~TformMain() override;

    // Every minimum back to 0 and every maximum to the full range, but for the
    // pots whose limits the user set after the parameter window's edit mark.
    void reset_min_max_array(quint64 keepChangesAfter = ~quint64(0));
    // The parameter window closed: its controls are gone.
    void parameterWindowClosed();
    // The parameter window applied read values: Request may run again.
    void parameterValuesApplied();
    // A firmware run started or ended: the connection and the mode stay as
    // they are while it runs.
    void firmwareRunChanged(bool running);

    std::unique_ptr<Ui::TformMain> ui;

    QTimer *Timer1 = nullptr;
    QTimer *TimerCheckWebVersion = nullptr;
    QNetworkAccessManager *NetHTTPClient1 = nullptr;
    QNetworkRequest NetHTTPRequest1;  // no URL when the installation names no usable host
    // How long the status line and the headers may take once the request is
    // sent: Qt takes them in whole, however long, and sets them no bound.
    int versionHeadTimeoutMs = 5000;

    QMenuBar *MenuBar1 = nullptr;
    QMenu *menuFile = nullptr;
    QAction *menuLoadConfiguration = nullptr;
    QAction *menuSaveConfiguration = nullptr;
    QAction *menuLoadIR = nullptr;
    QMenu *menuConnection = nullptr;
    QAction *menuScan = nullptr;
    QAction *menuConnect = nullptr;
    QAction *menuDisconnect = nullptr;
    QMenu *menuSettings = nullptr;
    QAction *menuLiveEnable = nullptr;
    QMenu *menuLook = nullptr;
    QMenu *menuFirmwareUpgrade = nullptr;
    QAction *menuFirmwareUpgradeMode = nullptr;
    QAction *menuStartFirmwareUpgrade = nullptr;
    QMenu *menuHelp = nullptr;
    QAction *menuQuickStart = nullptr;
    QAction *menuSupport = nullptr;
    QAction *menuAppVersion = nullptr;
    QAction *menuNewAppVersion = nullptr;

    std::array<QListWidgetItem *, MainUnit::kCategoryCount> CategoryItems{};
    std::array<QAction *, 7> LookMenuItems{};

    // Handlers, public so that the program's own wiring and tests reach the same code.
    void menuScanClick();
    void menuConnectClick();
    void menuDisconnectClick();
    void btnUploadClick();
    void menuLoadIRClick();
    void LoadImpulseResponse();
    void btnOpenEffectClick();
    void btnStoreSettingsOnPedalClick();
    void btnRequestClick();
    void btnAssignClick();
    // One whole read request. A reply that is not whole is applied not at all;
    // the user is told in the log, and in a box unless the caller tells it.
    enum class RequestOutcome { Applied, NotApplied, NotStarted };
    enum class FailureReport { Box, LogOnly };
    struct RequestResult {
        RequestOutcome outcome;
        QString problem;  // why nothing was applied
    };
    RequestResult RequestParameters(FailureReport report = FailureReport::Box);
    void menuSaveConfigurationClick();
    void menuLoadConfigurationClick();
    void effetto_cliccato();
    void lstGainClick();
    void lstModulationClick();
    void lstSynthesisClick();
    void lstFilterClick();
    void lstDynamicClick();
    void lstIRClick();
    void lstOtherClick();
    // Returns whether the key was one of the two arrows.
    bool move_up_or_down(int key);
    void menuFirmwareUpgradeModeClick();
    void chkFirmwareUpgradeModeChange();
    void menuStartFirmwareUpgradeClick();
    void menuLiveEnableClick();
    void chkLiveRequestChange();
    void btnGetFXInfoClick();
    void checkmostrecentversiononwebsite();
    // What the check read of the answer: the body, not read on past its limit,
    // and whether the headers were given up on.
    struct VersionAnswer {
        QByteArray body;
        bool headLate = false;
    };
    void WebRequestCompleted(QNetworkReply *reply, const VersionAnswer &answer);

    // Lets tests trust their own server; verification itself stays on.
    void addVersionCheckCaCertificate(const QSslCertificate &certificate);
    void btnUploadFileClick();
    void btnTestClick();
    void menuSupportClick();
    void menuLookClickItem(const QAction *sender);

    // The one file-open dialog of the window: its filter stays as last set.
    QString OpenDialog1Filter;
    int OpenDialog1FilterIndex = 0;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void Timer1Timer();
    void buildMenus();
    void listDevicesSilently();
    bool greetBootloader();
    // Upload, Open FX, Request, Assign, Store and the parameter window's controls.
    void restPedalCommands();
    void ReadEepromInfo();
    void create_categories();
    void categoryItemClicked(const QListWidgetItem *item);
    void categoryKeyPressed(QKeyEvent *event);
    void categoryClick(int index);
    // A category's effects listed and the category current, as its click
    // leaves them, without the click's boxes.
    void listCategory(int index);
    void FillEffectList();
    void placeParameterWindow();
    // (ControlCount + 2) x 25 + 10 high, placed again for that height.
    void sizeParameterWindow();
    // Where the frames of a row of windows go, the last placed at the right
    // edge of the one before it, on the screen this window is on: see
    // keptInsideBeside().
    std::vector<QPoint> keptOnScreen(const std::vector<QRect> &row) const;
    // A window's frame to `to`, unless it stands there.
    static void moveFrame(QWidget &window, QPoint to);
    // The frame size of a window of that client size, framed as this one is.
    QSize framed(const QSize &client) const;
    void prepareVersionRequest();
    void ParseEffectInfo(const protocol::EffectInfoReply &reply);
    void LookUpPedalEffectName();
    bool FindPedalEffectInCategory(int category, int *row);
    void EnsureDocumentsFolder(const QString &name);
    void EnsureDocumentsSubfolder(const QString &name, const QString &sub);
    void BuildLookMenu();
    void LoadStyleSetting();

    // Runs a handler inside the guard that shows its error instead of letting it escape.
    template <typename Handler>
    void handle(Handler handler);

    // What a wait for the pedal (or a box) can see change under it: the
    // link (Disconnect, and any Connect after it, as the exchange counts
    // them), the effect, the parameter window. Taken before the wait; after
    // it, every handler asks changedDuring() and applies and enables only
    // what still holds; the handlers that made the change have set the
    // buttons for it.
    struct BeforeWait {
        std::uint64_t linkOpening;
        QString effect;
        quint64 windowShowing;
        quint64 edits;  // the parameter window's: the user's later changes win
    };
    enum class WaitChange { None, LinkClosed, EffectChanged, WindowClosed, WindowShownAgain };
    BeforeWait beforeWait() const;
    WaitChange changedDuring(const BeforeWait &before) const;
    // What happened, for the user: "The connection was closed", ...
    static QString changeText(WaitChange change);
    // The read whose answer is being applied, as it was before its wait.
    std::optional<BeforeWait> readApplied_;
    // The pedal's own commands may go out: not while the link is to the
    // bootloader, which would take them for commands of its own.
    bool pedalCommandsAllowed() const;

    const MainWindowContext &ctx_;
    static constexpr std::size_t kRunLockedItems = 5;
    static constexpr std::size_t kRunLockedButtons = 2;
    std::array<QAction *, kRunLockedItems> firmwareRunLockedItems() const;
    std::array<QWidget *, kRunLockedButtons> firmwareRunLockedButtons() const;
    std::array<bool, kRunLockedItems + kRunLockedButtons> enabledBeforeFirmwareRun_{};  // the items, then the buttons
    bool firmwareRunning_ = false;
    RestingButton restingRequest_;
    RestingButton restingAssign_;
    RestingButton restingOpenEffect_;
    QString configurationFilePath();
    // The category items' click handlers, attached in item order.
    std::array<void (TformMain::*)(), MainUnit::kCategoryCount> categoryClickHandlers_{};
};

// What the device-name label shows for a listed description.
QString pedalDisplayName(const QByteArray &description);

// Row of the selected item of a list, -1 when none is selected.
int selectedRow(const QListWidget *list);
