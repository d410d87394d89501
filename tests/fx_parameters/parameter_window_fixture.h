#pragma once

#include "support/editor_fixture.h"

#include "fx_parameters/parameter_switch.h"
#include "protocol/hex_codec.h"
#include "window_context/resource_lines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <cstdint>

// The editor with the parameter window shown for an effect of the stand-in catalogue.
class ParameterWindowTest : public EditorTest {
protected:
    enum Category { Gain = 0, Modulation = 1, Synthesis = 2 };

    void SetUp() override { start(); }

    TformFXParameters &window() { return *app->formFXParameters; }

    // `onPedal`: the effect is the one the pedal reported running.
    void showEffect(Category category, const QString &name, bool onPedal = true)
    {
        app->main.PedalEffectName = onPedal ? name : QString();
        selectEffect(category, name);
    }

    // Parameter address k as the effect's program image holds it.
    static QByteArray address(const QString &effect, int k)
    {
        const QByteArray image = protocol::HexToText(LoadResourceText(EffectResourceName(effect)).at(0));
        return image.mid(k < 16 ? 3 + 2 * k : 49 + 2 * (k - 16), 2);
    }

    // The value the simulated pedal holds for parameter k of the effect.
    std::uint32_t pedalValue(const QString &effect, int k) const
    {
        const QByteArray at = address(effect, k);
        const auto word = static_cast<std::uint16_t>(std::uint8_t(at[0]) << 8 | std::uint8_t(at[1]));
        return pedal.effect().value(word) >> 13;
    }

    // A user's click at `point` of the parameter window.
    void clickThroughWindow(QWidget *control, QPoint point) { clickThrough(&window(), control, point); }
    void clickThroughWindow(QWidget *control)
    {
        clickThroughWindow(control, control ? control->geometry().center() : QPoint());
    }

    static QByteArray setParameter(const QByteArray &address, std::int32_t value)
    {
        const auto x = static_cast<std::uint32_t>(value) << 13;
        QByteArray message(1, '\x01');
        message += address;
        for (int shift = 24; shift >= 0; shift -= 8)
            message += static_cast<char>(x >> shift & 0xFF);
        return message;
    }

    void setPedalData(const std::vector<std::int32_t> &values)
    {
        std::vector<std::uint8_t> &data = app->main.PedalData;
        data.clear();
        for (const std::int32_t value : values) {
            const auto x = static_cast<std::uint32_t>(value) * 8192u;
            for (int shift = 24; shift >= 0; shift -= 8)
                data.push_back(static_cast<std::uint8_t>(x >> shift & 0xFF));
        }
        data.resize(data.size() + 288);
    }
};

// The pedal connected: an effect can be uploaded, opened and read back as a
// person would, and the window then shows what the pedal holds.
class PedalRoundTripTest : public ParameterWindowTest {
protected:
    void SetUp() override
    {
        start();
        connectPedal();
    }

    void runOnPedal(Category category, const QString &name)
    {
        selectEffect(category, name);
        ui().btnUpload->click();
        ui().btnOpenEffect->click();
        ASSERT_EQ(app->main.SelectedEffectName, name);
        ui().btnRequest->click();
        dialogs.clear();
        pedal.clearWritten();
    }
};
