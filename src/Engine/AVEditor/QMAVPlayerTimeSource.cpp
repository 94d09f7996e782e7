/*
 * Holds the one current time source in a static QPointer made on first use, read by current() and
 * replaced by setCurrent().
 */
#include "Engine/AVEditor/QMAVPlayerTimeSource.h"

#include <QPointer>

namespace {

QPointer<QMAVPlayerTimeSource> &currentSource()
{
    static QPointer<QMAVPlayerTimeSource> source;
    return source;
}

} // namespace

QMAVPlayerTimeSource::QMAVPlayerTimeSource(QObject *parent)
    : QObject(parent)
{
}

QMAVPlayerTimeSource::~QMAVPlayerTimeSource()
{
    // Only this source's own entry is cleared, so destroying a source that is not current leaves
    // the current one in place.
    if (currentSource() == this)
        currentSource() = nullptr;
}

QMAVPlayerTimeSource *QMAVPlayerTimeSource::current()
{
    return currentSource();
}

void QMAVPlayerTimeSource::setCurrent(QMAVPlayerTimeSource *source)
{
    currentSource() = source;
}
