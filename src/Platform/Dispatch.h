#pragma once

#include <QObject>

#include <functional>

/**
 * @brief Delayed and cross-thread execution.
 *
 * Work for the interface runs on the main thread and is tied to a context
 * object: when the context is destroyed before the work runs, the work is
 * dropped. Delays pass through one time scale so that tests can run long
 * delays quickly (0.001 makes a 60 s delay take 60 ms).
 */

/** @brief Runs @p fn on the main thread @p seconds from now (scaled); dropped if @p context dies first. */
void dispatchAfter(double seconds, QObject *context, std::function<void()> fn);
/** @brief Queues @p fn to the main thread; dropped if @p context dies first. */
void dispatchAsyncMain(QObject *context, std::function<void()> fn);
/** @brief Runs @p fn on the global thread pool. */
void dispatchGlobal(std::function<void()> fn);

/** @brief Factor applied to every delay; 1 unless a test sets it. Non-positive or non-finite values reset it to 1. */
void setDispatchTimeScale(double factor);
double dispatchTimeScale();
/** @brief @p seconds scaled, in whole milliseconds, for repeating timers: 0 for no delay, at least 1 for any positive one. */
int dispatchScaledMilliseconds(double seconds);
