#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

/**
 * @brief Typed reads and writes of the standard user defaults
 * (UserDefaults::standardUserDefaults()). Class operations only.
 *
 * Every write is synchronised at once. The getters that take a default turn
 * the stored value into text first (TextValue::description) and read that
 * text, so a BOOL written here reads back through "1" and "0", and a number
 * stored under a text key reads back as its decimal text. An absent key gives
 * the default. Arrays are stored as keyed-archive data.
 *
 * Thread: any, as the user defaults themselves; callers are on the main thread.
 */
class QMUserDefaultKit
{
public:
    QMUserDefaultKit() = delete;

    /** @brief The stored value as a double; 0 when absent or not numeric. */
    static double getFromUserDefaults_Double(const QString &key);
    static double getFromUserDefaults_Double_withDefaultValue(const QString &key, double defaultValue);
    /** @brief The stored value as a 32-bit integer (fractions cut off, clamped); 0 when absent. */
    static int getFromUserDefaults_Integer(const QString &key);
    static int getFromUserDefaults_Integer_withDefaultValue(const QString &key, int defaultValue);
    /** @brief The stored value as a BOOL; NO when absent. */
    static bool getFromUserDefaults_BOOL(const QString &key);
    static bool getFromUserDefaults_BOOL_withDefaultValue(const QString &key, bool defaultValue);
    /** @brief The stored text; a null text when absent or when the value is no text. */
    static QString getFromUserDefaults_NSString(const QString &key);
    static QString getFromUserDefaults_NSString_withDefaultValue(const QString &key, const QString &defaultValue);
    /** @brief The stored value unchanged; for an array written here, its archive data. */
    static QVariant getFromUserDefaults_Array(const QString &key);
    /**
     * @brief The array archived under @p key; @p defaultValue when there is no
     * data, the data is empty, or it does not decode to an array.
     */
    static QVariantList getFromUserDefaults_Array_withDefaultValue(const QString &key, const QVariantList &defaultValue);
    /** @brief The stored value, or an invalid QVariant when absent. */
    static QVariant getFromUserDefaults_Object(const QString &key);
    /** @brief The stored data; a null QByteArray when absent or not data. */
    static QByteArray getFromUserDefaults_Data(const QString &key);

    static void saveToUserDefaultsForKey_BOOLValue(const QString &key, bool value);
    static void saveToUserDefaultsForKey_IngeterValue(const QString &key, int value);
    /** @brief Stores @p value; an invalid value removes the key. */
    static void saveToUserDefaultsForKey_ObjectValue(const QString &key, const QVariant &value);
    static void saveToUserDefaultsForKey_DoubleValue(const QString &key, double value);
    static void saveToUserDefaultsForKey_NSStringValue(const QString &key, const QString &value);
    /** @brief Stores the keyed-archive data of @p value. */
    static void saveToUserDefaultsForKey_ArrayValue(const QString &key, const QVariantList &value);
};
