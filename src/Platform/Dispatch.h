#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <type_traits>

/**
 * @brief Delayed and cross-thread execution.
 *
 * Work for the interface runs on the main thread and is tied to a context
 * object: when the context is destroyed before the work runs, the work is
 * dropped. Delays pass through one time scale so that tests can run long
 * delays quickly (0.001 makes a 60 s delay take 60 ms).
 *
 * Two forms, by the thread that posts:
 * - On the main thread, dispatchAfter and dispatchAsyncMain take the context
 *   object itself.
 * - On any other thread, work for an object goes through dispatchAfterTo and
 *   dispatchAsyncMainTo with a QPointer made on the main thread: the work is
 *   posted to the application object and the QPointer is checked there, on the
 *   main thread, so the worker never reads an object the main thread may be
 *   deleting. From a worker, dispatchAfter and dispatchAsyncMain accept only
 *   no context or the application object; any other context is refused and
 *   the work dropped.
 */

/** @brief Runs @p fn on the main thread @p seconds from now (scaled); dropped if @p context dies first. */
void dispatchAfter(double seconds, QObject *context, std::function<void()> fn);
/** @brief Queues @p fn to the main thread; dropped if @p context dies first. */
void dispatchAsyncMain(QObject *context, std::function<void()> fn);

// A QPointer is what a worker holds: it goes to the receiver forms below.
template <class T>
void dispatchAfter(double seconds, const QPointer<T> &context, std::function<void()> fn) = delete;
template <class T>
void dispatchAsyncMain(const QPointer<T> &context, std::function<void()> fn) = delete;

namespace DispatchDetail {
/** Work for the application object, from any thread: queued, or after @p seconds (scaled). */
void queueOnApplication(std::function<void()> fn);
void queueOnApplicationAfter(double seconds, std::function<void()> fn);

template <class T>
std::function<void()> callIfAlive(QPointer<T> receiver, std::function<void(T &)> fn)
{
    return [receiver = std::move(receiver), fn = std::move(fn)] {
        if (T *object = receiver.data())
            fn(*object);
    };
}
} // namespace DispatchDetail

/**
 * @brief From any thread: runs @p fn with the receiver on the main thread
 * @p seconds from now (scaled), if @p receiver still lives then.
 */
template <class T>
void dispatchAfterTo(double seconds, QPointer<T> receiver, std::function<void(std::type_identity_t<T> &)> fn)
{
    if (fn)
        DispatchDetail::queueOnApplicationAfter(seconds, DispatchDetail::callIfAlive(std::move(receiver), std::move(fn)));
}

/** @brief From any thread: queues @p fn with the receiver to the main thread; dropped if @p receiver is gone there. */
template <class T>
void dispatchAsyncMainTo(QPointer<T> receiver, std::function<void(std::type_identity_t<T> &)> fn)
{
    if (fn)
        DispatchDetail::queueOnApplication(DispatchDetail::callIfAlive(std::move(receiver), std::move(fn)));
}
/** @brief Runs @p fn on the global thread pool. */
void dispatchGlobal(std::function<void()> fn);

/** @brief Factor applied to every delay; 1 unless a test sets it. Non-positive or non-finite values reset it to 1. */
void setDispatchTimeScale(double factor);
double dispatchTimeScale();
/** @brief @p seconds scaled, in whole milliseconds, for repeating timers: 0 for no delay, at least 1 for any positive one. */
int dispatchScaledMilliseconds(double seconds);
