#pragma once

#include "protocol/configuration_file.h"
#include "protocol/limits.h"
#include "window_context/fx_parameters_unit.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct FXParametersContext;
class ParameterSwitch;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;

namespace Ui {
class TformFXParameters;
}

// The parameter window of the selected effect, shown beside the main window.
// Its controls exist only while it is shown: each showing builds them from the
// effect's layout, each closing destroys them.
class TformFXParameters : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxControls = FXParametersUnit::kMaxControls;
    template <typename Control>
    using Table = std::array<QPointer<Control>, kMaxControls>;

    explicit TformFXParameters(const FXParametersContext &context);
    ~TformFXParameters() override;

    // The user's own changes of the controls, counted. An answer the pedal
    // gave to a read that started at a mark is older than every change the
    // user made after it: applying it leaves those controls as the user set them.
    using EditMark = quint64;
    static constexpr EditMark kNoLaterEdits = ~EditMark(0);
    EditMark editMark() const { return edits_; }
    // Moves on at each showing and each closing: the window a wait began with
    // is gone when this has moved on.
    quint64 showing() const { return showing_; }
    bool limitsChangedAfter(int k, EditMark mark) const { return changedAfter(k, LimitsAspect, mark); }

    void EnableDisableControls(bool enable);
    void UpdateSwitchStateLabel(int k);
    // Moves the controls to the values of the last read request, but for
    // those the user changed after readAt. While the window is closed only
    // PedalValues is filled.
    void ApplyParameterValues(EditMark readAt = kNoLaterEdits);
    // The assignment rows, reverse flags and limits of the last read request;
    // with the window closed, the tables alone.
    void ApplyAssignments(EditMark readAt = kNoLaterEdits);
    void ApplyReverseFlags(EditMark readAt = kNoLaterEdits);
    void ApplyMinMaxValues(EditMark readAt = kNoLaterEdits);
    // The 192-byte block the Assign command sends after 0x04, logged.
    QByteArray BuildAssignmentMessage();
    // What Save writes, and what Load puts back: the window must be open.
    protocol::Configuration CurrentConfiguration() const;
    void ApplyConfiguration(const protocol::Configuration &configuration);
    // The callers size the window to its rows; the user cannot.
    void setClientHeight(int height);
    void setVisible(bool visible) override;

    // Empty while the window is closed.
    Table<QSlider> PotTrackBars;
    Table<ParameterSwitch> SwitchControls;
    Table<QComboBox> MultiSwitchBoxes;
    Table<QLabel> NameLabels;
    Table<QLabel> SwitchStateLabels;
    Table<QComboBox> AssignBoxes;
    Table<QCheckBox> ReverseCheckBoxes;
    Table<QPushButton> MinButtons;
    Table<QPushButton> MaxButtons;
    Table<QPushButton> ClearButtons;
    QPointer<QFrame> DividerLine;

    std::unique_ptr<Ui::TformFXParameters> ui;

signals:
    // The window has closed and its controls are gone.
    void closed();
    // Values were applied: the main window may ask for them again.
    void parameterValuesApplied();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void OnShow();
    void OnClose();
    void destroyControls();
    void deleteRetired();

    void LoadControlLayout();
    void LoadParameterAddresses();

    void CreatePotControls();
    void CreateSwitchControls();
    void CreateMultiSwitchControls();
    void CreateAssignBoxes();
    void CreateDividerLine();
    void CreateReverseCheckBoxes();
    void CreateMinMaxButtons();
    // Tab follows the rows as drawn, left to right, row after row.
    void OrderTabsByRow();

    void PotParameterChange(QObject *sender);
    void SwitchParameterClick(QObject *sender);
    void MultiSwitchOnChange(QObject *sender);
    // What control k sends: a pot's rounded position, a switch's state, a
    // selector's option; none without a control or a selected option.
    std::optional<std::int32_t> controlValue(int k) const;
    void SendPotValue(int k);
    void SendSwitchValue(int k);
    void SendMultiSwitchValue(int k);
    void sendValue(int k, std::int32_t value, const QString &logPrefix, bool toMemo);

    void boxAssignOnChange(QObject *sender);
    void SetAssignment(int k);
    void btnMinClick(QObject *sender);
    void btnMaxClick(QObject *sender);
    void ClearMinMaxClick(QObject *sender);
    void SetMinMax(int k, protocol::LimitKind kind);
    void SendMinMax(int k, std::uint32_t value, protocol::LimitKind kind);
    // A limit's caption on its button, enabled; none: "-", disabled.
    static void showLimit(QPushButton *button, const std::optional<QString> &caption);

    // What of a control the user can change on their own.
    enum Aspect { ValueAspect, AssignmentAspect, ReverseAspect, LimitsAspect, kAspects };
    void userChanged(int k, Aspect aspect);
    bool changedAfter(int k, Aspect aspect, EditMark mark) const;
    // While code sets an aspect of control k, the one change event that
    // raises is no edit of the user's. Only that one: setting a control may
    // send, and in the failure box of that send the user may change any
    // control, that one included.
    struct Applying {
        Applying(TformFXParameters &window, int k, Aspect aspect) : flag(window.codeSets_[std::size_t(k)][aspect])
        {
            flag = true;
        }
        ~Applying() { flag = false; }
        Applying(const Applying &) = delete;
        Applying &operator=(const Applying &) = delete;
        bool &flag;
    };

    // A control's slot: the handler for `sender`, inside the guard every handler runs in.
    std::function<void()> guardedSlot(void (TformFXParameters::*handle)(QObject *), QObject *sender);

    // Index of `sender` in `table` between `first` and `end`, -1 if absent.
    template <typename Control>
    static int indexOf(const Table<Control> &table, const QObject *sender, int first, int end);

    const FXParametersContext &ctx_;
    quint64 showing_ = 0;
    EditMark edits_ = 0;
    std::array<std::array<bool, kAspects>, kMaxControls> codeSets_{};
    int handling_ = 0;  // control handlers on the stack
    std::vector<QPointer<QWidget>> retired_;  // closed while a handler of theirs ran
    std::array<std::array<EditMark, kAspects>, kMaxControls> lastEdit_{};
};

template <typename Control>
int TformFXParameters::indexOf(const Table<Control> &table, const QObject *sender, int first, int end)
{
    for (int k = first; k < end && k < kMaxControls; ++k) {
        if (table[k] == sender)
            return k;
    }
    return -1;
}
