#pragma once

#include <QMutex>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

/**
 * @brief The user-defaults domain of the program: one property-list file in
 * the user's config folder ("Ovrin/Ovrin.plist").
 *
 * Values keep their exact kind: a bool reads back as bool, an integer as an
 * integer, and doubles, texts, byte arrays, lists and maps of these as
 * themselves. Writes go to the file at synchronize(); the file is replaced
 * atomically. A damaged file reads as empty, and the next synchronize()
 * writes the values this process holds over it. What a killed write left
 * (a stale lock, a temporary file) is removed before the file is first read.
 * Safe to use from any thread.
 */
class UserDefaults
{
public:
    static UserDefaults &standardUserDefaults();

    /** @brief A domain kept in @p filePath (the standard one uses the config folder). */
    explicit UserDefaults(const QString &filePath);

    /** @brief The stored value, or an invalid QVariant when @p key is absent. */
    QVariant objectForKey(const QString &key) const;
    /**
     * @brief Stores @p value; an invalid value removes the key. A value with no
     * property-list form (see PropertyList) is refused and false returned.
     */
    bool setObject(const QString &key, const QVariant &value);
    void removeObjectForKey(const QString &key);
    bool containsKey(const QString &key) const;
    /** @brief Writes pending changes to the file and reads changes made by others. */
    bool synchronize();

    /** @brief The file behind the domain. */
    QString filePath() const;

    /**
     * @brief Removes what a killed write of the domain file @p filePath left:
     * a stale lock (StaleLockFile), then, unless a live process holds the
     * lock, the writer's temporary files beside it. Runs before the file is
     * first read; a live lock is left alone.
     */
    static void clearLeftoversOfKilledWrites(const QString &filePath);

    /** @brief Tests: removes every key and the file. */
    void resetForTests();

    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;
    ~UserDefaults();

private:
    void open(const QString &filePath);
    bool rewriteDamagedFile();

    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};
