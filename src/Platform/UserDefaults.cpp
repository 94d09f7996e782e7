#include "Platform/UserDefaults.h"

#include "Platform/PropertyList.h"
#include "Platform/StaleLockFile.h"
#include "Platform/StandardFolders.h"
#include "Platform/WriterLeftovers.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLockFile>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QSettings>

Q_LOGGING_CATEGORY(lcUserDefaults, "ovrin.platform.userdefaults")

namespace {

// The file is an XML property list with one dictionary at the top. A file
// that is not one reads as empty: the settings fall back to their defaults and
// the next write replaces it.
bool readPlist(QIODevice &device, QSettings::SettingsMap &map)
{
    QString error;
    const QByteArray bytes = PropertyList::readInput(device, &error);
    if (bytes.isEmpty() && error.isEmpty())
        return true;
    const QVariant root = bytes.isEmpty() ? QVariant() : PropertyList::parse(bytes, &error);
    if (root.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcUserDefaults) << "settings file ignored:" << (error.isEmpty() ? QStringLiteral("no dictionary at the top") : error);
        return false;
    }
    const QVariantMap values = root.toMap();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        map.insert(it.key(), it.value());
    return true;
}

bool writePlist(QIODevice &device, const QSettings::SettingsMap &map)
{
    QVariantMap values;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        values.insert(it.key(), it.value());
    QString error;
    const QByteArray bytes = PropertyList::serialize(values, PropertyList::Format::Xml, &error);
    if (bytes.isEmpty()) {
        qCWarning(lcUserDefaults) << "settings not written:" << error;
        return false;
    }
    return device.write(bytes) == bytes.size();
}

QSettings::Format plistFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("plist"), readPlist, writePlist, Qt::CaseSensitive);
    return format;
}

QString defaultsFilePath()
{
    return StandardFolders::config() + QStringLiteral("/Ovrin/Ovrin.plist");
}

} // namespace

UserDefaults &UserDefaults::standardUserDefaults()
{
    static UserDefaults defaults(defaultsFilePath());
    return defaults;
}

UserDefaults::UserDefaults(const QString &filePath)
{
    open(filePath);
}

UserDefaults::~UserDefaults() = default;

void UserDefaults::clearLeftoversOfKilledWrites(const QString &path)
{
    // QSettings guards its file with "<file>.lock". A process killed between
    // creating that lock and writing into it leaves an empty lock, on which
    // the first read would wait until QLockFile gives up on it.
    const QString lockPath = path + QStringLiteral(".lock");
    StaleLockFile::removeIfStale(lockPath);
    // Holding the lock, nobody is writing the file, so any temporary file
    // beside it is what a killed write left.
    QLockFile lock(lockPath);
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        WriterLeftovers::removeBeside(path);
        lock.unlock();
    }
}

void UserDefaults::open(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    clearLeftoversOfKilledWrites(path);
    m_settings = std::make_unique<QSettings>(path, plistFormat());
    m_settings->setFallbacksEnabled(false);
    if (m_settings->status() == QSettings::FormatError)
        qCWarning(lcUserDefaults) << "settings file is damaged; using defaults";
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    if (key.isEmpty())
        return {};
    QMutexLocker lock(&m_mutex);
    return m_settings->value(key);
}

bool UserDefaults::setObject(const QString &key, const QVariant &value)
{
    if (key.isEmpty())
        return false;
    if (!value.isValid()) {
        removeObjectForKey(key);
        return true;
    }
    // A value without a property-list form would make every later write of
    // the file fail, so it is refused here.
    QString error;
    if (!PropertyList::toTree(value, &error)) {
        qCWarning(lcUserDefaults) << "not stored under" << key << ":" << error;
        return false;
    }
    QMutexLocker lock(&m_mutex);
    m_settings->setValue(key, value);
    return true;
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    if (key.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_settings->remove(key);
}

bool UserDefaults::containsKey(const QString &key) const
{
    if (key.isEmpty())
        return false;
    QMutexLocker lock(&m_mutex);
    return m_settings->contains(key);
}

bool UserDefaults::synchronize()
{
    QMutexLocker lock(&m_mutex);
    m_settings->sync();
    const QSettings::Status status = m_settings->status();
    if (status == QSettings::FormatError) {
        // The file on disk was damaged (perhaps by another program). What this
        // process holds is written over it.
        qCWarning(lcUserDefaults) << "settings file was damaged; rewriting it";
        return rewriteDamagedFile();
    }
    if (status != QSettings::NoError) {
        qCWarning(lcUserDefaults) << "settings could not be written to" << m_settings->fileName();
        return false;
    }
    return true;
}

bool UserDefaults::rewriteDamagedFile()
{
    QVariantMap values;
    const QStringList keys = m_settings->allKeys();
    for (const QString &key : keys)
        values.insert(key, m_settings->value(key));
    const QString path = m_settings->fileName();
    m_settings.reset();
    QFile::remove(path);
    m_settings = std::make_unique<QSettings>(path, plistFormat());
    m_settings->setFallbacksEnabled(false);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        m_settings->setValue(it.key(), it.value());
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QString UserDefaults::filePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->fileName();
}

void UserDefaults::resetForTests()
{
    QMutexLocker lock(&m_mutex);
    const QString path = m_settings->fileName();
    m_settings->clear();
    m_settings->sync();
    m_settings.reset();
    QFile::remove(path);
    open(path);
}
