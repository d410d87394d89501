#pragma once

#include "pedal_sim/simulated_pedal.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// Ways to make something happen while the editor waits for the pedal.
namespace during_wait {

// Polls a late answer waits for: long enough for a user's action to run inside the wait.
constexpr int kLatePolls = 20;

// The pedal's nth answer from now on (from 1) goes through `shaper`; the others as they are.
inline void shapeNth(sim::SimulatedPedal &pedal, int nth, sim::ReplyShaper shaper)
{
    auto seen = std::make_shared<int>(0);
    pedal.shapeAnswers(
        [seen, nth, shaper](const QByteArray &answer) -> std::optional<sim::Reply> {
            if (++*seen == nth)
                return shaper(answer);
            return sim::Reply::whole(answer);
        },
        sim::SimulatedPedal::Shaping::everyAnswer);
}

// The answer comes late, and `action` happens while the editor waits for it;
// `context` carries the timer, so that none outlives it.
inline sim::ReplyShaper midWait(QObject *context, std::function<void()> action)
{
    return [context, action](const QByteArray &answer) {
        QTimer::singleShot(0, context, action);
        return sim::Reply::whole(answer, kLatePolls);
    };
}

}  // namespace during_wait
