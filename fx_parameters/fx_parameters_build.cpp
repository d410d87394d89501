// Building the parameter window from the selected effect's layout.
#include "fx_parameters/FXParameters.h"

#include "fx_parameters/parameter_switch.h"
#include "protocol/parameter_values.h"
#include "window_context/fx_parameters_context.h"
#include "window_context/handler_guard.h"
#include "window_context/resource_lines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>

namespace {

// Rows are 25 pixels apart (rowY), so each 20-pixel control leaves a 5-pixel gap below it.
constexpr int kRowHeight = 20;
// Sliders span the full parameter range of protocol::params.
constexpr int kTrackBarMax = protocol::params::kMaxValue;

// Row k's top edge: row 0 sits at 10, row 3 at 85.
int rowY(std::uint32_t k)
{
    return 25 * static_cast<int>(k) + 10;
}

// Every control of a row shares its y and height; only x and width differ per column.
template <typename Control>
Control *place(Control *control, int x, std::uint32_t row, int width)
{
    control->setGeometry(x, rowY(row), width, kRowHeight);
    return control;
}

}  // namespace

// handling_ counts the handlers on the stack, nested ones included, so controls retired by a close
// are deleted only after the outermost handler has returned.
std::function<void()> TformFXParameters::guardedSlot(void (TformFXParameters::*handle)(QObject *), QObject *sender)
{
    return [this, handle, sender] {
        ++handling_;
        guarded(ctx_.dialogs, [&] { (this->*handle)(sender); });
        // The control's own code may still be on the stack above this
        // handler: the controls closed meanwhile go from the event loop.
        if (--handling_ == 0 && !retired_.empty()) {
            // This is deferred to the event loop with the window as context, so it does not run
            // once the window is destroyed. It checks again because another handler may have
            // started before it fires.
            QTimer::singleShot(0, this, [this] {
                if (handling_ == 0)
                    deleteRetired();
            });
        }
    };
}

void TformFXParameters::LoadControlLayout()
{
    FXParametersUnit &fx = ctx_.fx;
    // The layout comes from the effect's resource with the _ctrls suffix, one line per control:
    // pots first, then switches, then selectors, as the Create methods index them.
    ctx_.LoadResourceLines(EffectResourceName(ctx_.main.SelectedEffectName) + QStringLiteral("_ctrls"));
    const protocol::layout::ControlLayout read =
        protocol::layout::ReadControlLayout(ctx_.ResourceLines, [this](const QString &line) { ctx_.PrintLog(line); });
    fx.PotCount = read.PotCount;
    fx.SwitchCount = read.SwitchCount;
    fx.MultiCount = read.MultiCount;
    fx.ControlCount = read.ControlCount();
    std::copy(read.ControlLines.begin(), read.ControlLines.end(), fx.ControlLines.begin());
}

void TformFXParameters::LoadParameterAddresses()
{
    const QString key = EffectResourceName(ctx_.main.SelectedEffectName);
    ctx_.PrintLog(QStringLiteral("resource name: ") + key);
    ctx_.LoadResourceLines(key);
    // Only the resource's first line holds the addresses. The logged size is half its character
    // count: 48 characters logs 24.
    const QString text = ctx_.ResourceLines.value(0);
    ctx_.PrintLog(QStringLiteral("content: ") + text);
    ctx_.PrintLog(QStringLiteral("file content size: ") + QString::number(text.size() / 2));
    ctx_.fx.ParamAddresses = protocol::layout::ReadParameterAddresses(text);
    for (const QString &address : ctx_.fx.ParamAddresses)
        ctx_.PrintLog(QStringLiteral("parameter address: ") + address);
}

void TformFXParameters::CreatePotControls()
{
    const FXParametersUnit &fx = ctx_.fx;
    for (std::uint32_t k = 0; k < fx.PotCount; ++k) {
        auto *bar = place(new QSlider(Qt::Horizontal, this), 160, k, 100);
        bar->setRange(0, kTrackBarMax);
        // Value controls are usable only while the effect is on the pedal. setValue from code also
        // raises valueChanged when the value moves.
        bar->setEnabled(ctx_.main.EffectOnPedal);
        connect(bar, &QSlider::valueChanged, this, guardedSlot(&TformFXParameters::PotParameterChange, bar));
        PotTrackBars[k] = bar;

        auto *label = place(new QLabel(fx.ControlLines[k], this), 10, k, 150);
        // The tooltip carries the whole line, which the 150-pixel label may cut.
        label->setToolTip(fx.ControlLines[k]);
        NameLabels[k] = label;
    }
}

void TformFXParameters::CreateSwitchControls()
{
    FXParametersUnit &fx = ctx_.fx;
    // Switches take the rows after the pots, so k indexes both ControlLines and the tables.
    for (std::uint32_t k = fx.PotCount; k < fx.PotCount + fx.SwitchCount; ++k) {
        auto *control = place(new ParameterSwitch(this), 190, k, 40);
        control->setEnabled(ctx_.main.EffectOnPedal);
        connect(control, &ParameterSwitch::clicked, this, guardedSlot(&TformFXParameters::SwitchParameterClick, control));
        SwitchControls[k] = control;

        const protocol::layout::SwitchLine line = protocol::layout::SplitSwitchLine(fx.ControlLines[k]);
        NameLabels[k] = place(new QLabel(line.name, this), 10, k, 150);
        // Index 0 of SwitchOptionText holds the off text and index 1 the on text; the state label
        // starts with the off text.
        fx.SwitchOptionText[0][k] = line.offText;
        ctx_.PrintLog(line.offText);
        fx.SwitchOptionText[1][k] = line.onText;
        ctx_.PrintLog(line.onText);
        // The label spans x 120 to 220 and the switch 190 to 230, so 30 of the switch's 40 pixels
        // are covered.
        auto *state = place(new QLabel(line.offText, this), 120, k, 100);
        // It lies over most of the switch: clicks there belong to the switch.
        state->setAttribute(Qt::WA_TransparentForMouseEvents);
        SwitchStateLabels[k] = state;
    }
}

void TformFXParameters::CreateMultiSwitchControls()
{
    FXParametersUnit &fx = ctx_.fx;
    for (std::uint32_t k = fx.PotCount + fx.SwitchCount; k < fx.ControlCount; ++k) {
        auto *box = place(new QComboBox(this), 160, k, 100);
        box->setEnabled(ctx_.main.EffectOnPedal);
        MultiSwitchBoxes[k] = box;

        const protocol::layout::SelectorLine line = protocol::layout::SplitSelectorLine(fx.ControlLines[k]);
        auto *label = place(new QLabel(line.name, this), 10, k, 100);
        // Selector names get only 100 pixels, so they wrap instead of being cut.
        label->setWordWrap(true);
        // A long name grows downwards within its width.
        label->resize(100, std::max(kRowHeight, label->heightForWidth(100)));
        NameLabels[k] = label;

        ctx_.PrintLog(line.optionPart);
        // Selector values are computed from this option count, in both directions.
        fx.MultiOptionCount[k] = static_cast<std::uint32_t>(line.options.size());
        for (const QString &option : line.options) {
            ctx_.PrintLog(option);
            box->addItem(option);
        }
        // Adding items selects the first; the build selects nothing and sends nothing.
        box->setCurrentIndex(-1);
        // The box is connected only after its items and the blank selection are set, so building
        // it sends nothing.
        connect(box, &QComboBox::currentIndexChanged, this, guardedSlot(&TformFXParameters::MultiSwitchOnChange, box));
    }
}

void TformFXParameters::CreateAssignBoxes()
{
    for (std::uint32_t k = 0; k < ctx_.fx.ControlCount; ++k) {
        auto *box = place(new QComboBox(this), 300, k, 50);
        box->setObjectName(QStringLiteral("assignbox"));
        for (const QString &item : protocol::AssignItems)
            box->addItem(item);
        box->setCurrentIndex(-1);
        box->setEnabled(ctx_.main.EffectOnPedal);
        // As with selectors, connecting last keeps the build's own index changes away from
        // boxAssignOnChange.
        connect(box, &QComboBox::currentIndexChanged, this, guardedSlot(&TformFXParameters::boxAssignOnChange, box));
        AssignBoxes[k] = box;
    }
}

void TformFXParameters::CreateDividerLine()
{
    auto *line = new QFrame(this);
    // The line sits at x 280, between the value controls, which end by x 260, and the assignment
    // boxes at 300.
    line->setFrameShape(QFrame::VLine);
    line->setLineWidth(1);
    // 24.5 per control, rounded half up: 74 for 3 controls, 588 for 24.
    line->setGeometry(280, 10, 1, qRound(ctx_.fx.ControlCount * 24.5));
    DividerLine = line;
}

void TformFXParameters::CreateReverseCheckBoxes()
{
    for (std::uint32_t k = 0; k < ctx_.fx.ControlCount; ++k) {
        auto *box = place(new QCheckBox(this), 360, k, 20);
        box->setToolTip(QStringLiteral("toggle the Reverse function for the current parameter"));
        box->setEnabled(ctx_.main.EffectOnPedal);
        // No handler of its own: the table only mirrors it for Assign.
        connect(box, &QCheckBox::toggled, this, [this, k](bool checked) {
            userChanged(static_cast<int>(k), ReverseAspect);
            ctx_.fx.ReverseFlags[k] = checked;
        });
        ReverseCheckBoxes[k] = box;
    }
}

void TformFXParameters::CreateMinMaxButtons()
{
    // Kind holds a reference to the table its buttons go into, so one loop fills all three.
    struct Kind {
        Table<QPushButton> &table;
        int x;
        int width;
        QString text;
        QString hint;
        void (TformFXParameters::*click)(QObject *);
    };
    const Kind kinds[] = {
        {MinButtons, 385, 40, QStringLiteral("-"), QStringLiteral("set min value for this parameter"),
         &TformFXParameters::btnMinClick},
        {MaxButtons, 430, 40, QStringLiteral("-"), QStringLiteral("set max value for this parameter"),
         &TformFXParameters::btnMaxClick},
        {ClearButtons, 475, 20, QStringLiteral("C"), QStringLiteral("clear min and max"),
         &TformFXParameters::ClearMinMaxClick},
    };
    // Only pots get limit buttons. They start disabled, with their placeholder text, until an
    // assigned limit is shown.
    for (std::uint32_t k = 0; k < ctx_.fx.PotCount; ++k) {
        for (const Kind &kind : kinds) {
            // The columns at x 385, 430 and 475 leave 5 pixels between buttons.
            auto *button = place(new QPushButton(kind.text, this), kind.x, k, kind.width);
            button->setToolTip(kind.hint);
            button->setEnabled(false);
            connect(button, &QPushButton::clicked, this, guardedSlot(kind.click, button));
            kind.table[k] = button;
        }
    }
}

void TformFXParameters::OrderTabsByRow()
{
    const FXParametersUnit &fx = ctx_.fx;
    QWidget *previous = nullptr;
    // Null slots are skipped and the chain continues from the last real control, so switch and
    // selector rows, which have no limit buttons, still link up.
    const auto next = [&previous](QWidget *control) {
        if (!control)
            return;
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    };
    for (std::uint32_t k = 0; k < fx.ControlCount; ++k) {
        if (k < fx.PotCount)
            next(PotTrackBars[k]);
        else if (k < fx.PotCount + fx.SwitchCount)
            next(SwitchControls[k]);
        else
            next(MultiSwitchBoxes[k]);
        // Within a row the order is: value control, assignment, reverse, then min, max and clear.
        next(AssignBoxes[k]);
        next(ReverseCheckBoxes[k]);
        next(MinButtons[k]);
        next(MaxButtons[k]);
        next(ClearButtons[k]);
    }
}
