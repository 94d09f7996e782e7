#include "Platform/Dispatch.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <climits>
#include <cmath>

Q_LOGGING_CATEGORY(lcDispatch, "ovrin.platform.dispatch")

namespace {

std::atomic<double> g_timeScale{1.0};

bool onMainThread(const QCoreApplication *app)
{
    return QThread::currentThread() == app->thread();
}

// The object that carries the call on the main thread, and the guard that
// drops it when the context dies. A context living on the main thread carries
// its own call (Qt then drops it with the context); any other context is only
// watched, so the work still runs on the main thread. Off the main thread the
// context is never read: only no context or the application itself is taken.
struct Carrier
{
    QObject *receiver = nullptr;
    QPointer<QObject> guard;
    bool guarded = false;
    bool refused = false;
};

Carrier carrierFor(QObject *context, QCoreApplication *app)
{
    Carrier carrier;
    if (!context || context == app) {
        carrier.receiver = app;
    } else if (!onMainThread(app)) {
        carrier.refused = true;
    } else if (context->thread() == app->thread()) {
        carrier.receiver = context;
    } else {
        carrier.receiver = app;
        carrier.guard = context;
        carrier.guarded = true;
    }
    return carrier;
}

std::function<void()> guardedCall(const Carrier &carrier, std::function<void()> fn)
{
    if (!carrier.guarded)
        return fn;
    return [guard = carrier.guard, fn = std::move(fn)] {
        if (guard)
            fn();
    };
}

} // namespace

void dispatchAfter(double seconds, QObject *context, std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!fn || !app) {
        qCWarning(lcDispatch) << "dispatchAfter without an application; the work is dropped";
        return;
    }
    const int milliseconds = dispatchScaledMilliseconds(seconds);
    const Carrier carrier = carrierFor(context, app);
    if (carrier.refused) {
        qCCritical(lcDispatch) << "dispatchAfter from a worker thread with a context object; the work is dropped"
                               << "(a worker posts with dispatchAfterTo)";
        return;
    }
    std::function<void()> call = guardedCall(carrier, std::move(fn));
    if (onMainThread(app)) {
        QTimer::singleShot(milliseconds, carrier.receiver, std::move(call));
        return;
    }
    // Timers start on the thread that owns them: hop to the main thread first.
    QPointer<QObject> receiver = carrier.receiver;
    QMetaObject::invokeMethod(
        app,
        [receiver, milliseconds, call = std::move(call)]() mutable {
            if (receiver)
                QTimer::singleShot(milliseconds, receiver.data(), std::move(call));
        },
        Qt::QueuedConnection);
}

void dispatchAsyncMain(QObject *context, std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!fn || !app) {
        qCWarning(lcDispatch) << "dispatchAsyncMain without an application; the work is dropped";
        return;
    }
    const Carrier carrier = carrierFor(context, app);
    if (carrier.refused) {
        qCCritical(lcDispatch) << "dispatchAsyncMain from a worker thread with a context object; the work is dropped"
                               << "(a worker posts with dispatchAsyncMainTo)";
        return;
    }
    QMetaObject::invokeMethod(carrier.receiver, guardedCall(carrier, std::move(fn)), Qt::QueuedConnection);
}

namespace DispatchDetail {

void queueOnApplication(std::function<void()> fn)
{
    dispatchAsyncMain(nullptr, std::move(fn));
}

void queueOnApplicationAfter(double seconds, std::function<void()> fn)
{
    dispatchAfter(seconds, nullptr, std::move(fn));
}

} // namespace DispatchDetail

void dispatchGlobal(std::function<void()> fn)
{
    if (fn)
        QThreadPool::globalInstance()->start(std::move(fn));
}

void setDispatchTimeScale(double factor)
{
    g_timeScale = (std::isfinite(factor) && factor > 0.0) ? factor : 1.0;
}

double dispatchTimeScale()
{
    return g_timeScale.load();
}

int dispatchScaledMilliseconds(double seconds)
{
    if (std::isnan(seconds) || seconds <= 0.0)
        return 0;
    const double milliseconds = std::round(seconds * g_timeScale.load() * 1000.0);
    if (!(milliseconds < double(INT_MAX)))
        return INT_MAX;
    // A positive delay never becomes 0: a repeating timer of 0 ms would spin.
    return std::max(1, int(milliseconds));
}
