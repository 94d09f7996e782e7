#pragma once

#include "Platform/Dispatch.h"

#include <QObject>
#include <QTest>

#include <memory>

namespace DispatchPump {

/**
 * @brief Runs every piece of work that dispatchAfter has due within
 * @p seconds from now (on the test clock, chains of delays included), and
 * what that work queued with dispatchAsyncMain, then returns true; false when
 * that took longer than @p timeoutMilliseconds of wall time.
 *
 * For checking what must not happen: a marker delayed by @p seconds is asked
 * for last, and timers fire in the order they fall due, so when the marker has
 * run, everything due before it has run too, however loaded the machine is.
 * No fixed wall-clock wait is involved.
 */
inline bool runDelaysUpTo(double seconds, int timeoutMilliseconds = 30000)
{
    auto done = std::make_shared<bool>(false);
    auto context = std::make_unique<QObject>();
    QObject *guard = context.get();
    dispatchAfter(seconds, guard, [done, guard] { dispatchAsyncMain(guard, [done] { *done = true; }); });
    return QTest::qWaitFor([done] { return *done; }, timeoutMilliseconds);
}

} // namespace DispatchPump
