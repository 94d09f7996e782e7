/*
 * Reads and writes typed values in the standard user defaults. The plain getters inspect the
 * stored QVariant's type: text is parsed through TextValue, numeric types are converted with
 * clamping, and anything else reads as zero, NO or a null text. The getters that take a default go
 * through getFromUserDefaults_Object and TextValue::description instead. Every write goes through
 * storeAndSync, which removes the key for an invalid value and synchronises at once. Arrays are
 * stored as KeyedArchiver data and decoded by KeyedUnarchiver.
 */
#include "Utils/QMUserDefaultKit.h"

#include "Platform/KeyedArchiver.h"
#include "Platform/KeyedUnarchiver.h"
#include "Platform/UserDefaults.h"
#include "Utils/TextValue.h"

#include <QLoggingCategory>

#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcUserDefaultKit, "ovrin.utils.defaults")

namespace {

UserDefaults &defaults()
{
    return UserDefaults::standardUserDefaults();
}

void storeAndSync(const QString &key, const QVariant &value)
{
    // An invalid QVariant cannot be stored, so it becomes a removal of the key.
    if (value.isValid())
        defaults().setObject(key, value);
    else
        defaults().removeObjectForKey(key);
    // A failed synchronise is only logged; the value set in memory stays.
    if (!defaults().synchronize())
        qCWarning(lcUserDefaultKit) << "could not write the user defaults for" << key;
}

bool isText(const QVariant &value)
{
    // Only a QString counts as text; a QByteArray or other type does not.
    return value.metaType().id() == QMetaType::QString;
}

bool isNumber(const QVariant &value)
{
    // Bool is counted as a number, so a stored true reads as 1 in the numeric getters.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

/** Cuts a double toward zero into the int range; NaN gives 0. */
int truncatedInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Converting an out-of-range double to int is undefined in C++, so the range is checked in
    // double first; both int limits are exact as doubles.
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

int clampedInt(qint64 value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

} // namespace

double QMUserDefaultKit::getFromUserDefaults_Double(const QString &key)
{
    const QVariant value = defaults().objectForKey(key);
    // Stored text is parsed, so "2.5" reads as 2.5.
    if (isText(value))
        return TextValue::doubleValue(value.toString());
    if (isNumber(value))
        return value.toDouble();
    return 0.0;
}

double QMUserDefaultKit::getFromUserDefaults_Double_withDefaultValue(const QString &key, double defaultValue)
{
    const QVariant value = getFromUserDefaults_Object(key);
    if (!value.isValid())
        return defaultValue;
    // The value is turned into text and parsed again, so any stored type whose description is
    // numeric gives its number.
    return TextValue::doubleValue(TextValue::description(value));
}

int QMUserDefaultKit::getFromUserDefaults_Integer(const QString &key)
{
    const QVariant value = defaults().objectForKey(key);
    if (isText(value))
        return TextValue::intValue(value.toString());
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return truncatedInt(value.toDouble());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // Unsigned 64-bit values are read unsigned so that values above the signed range are not
        // read as negative; anything above INT_MAX becomes INT_MAX.
        return u > qulonglong(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(u);
    }
    default:
        // The remaining numeric types, Bool included, pass through qint64 and are clamped into the
        // int range.
        return isNumber(value) ? clampedInt(value.toLongLong()) : 0;
    }
}

int QMUserDefaultKit::getFromUserDefaults_Integer_withDefaultValue(const QString &key, int defaultValue)
{
    const QVariant value = getFromUserDefaults_Object(key);
    if (!value.isValid())
        return defaultValue;
    return TextValue::intValue(TextValue::description(value));
}

bool QMUserDefaultKit::getFromUserDefaults_BOOL(const QString &key)
{
    const QVariant value = defaults().objectForKey(key);
    if (isText(value))
        return TextValue::boolValue(value.toString());
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
        return value.toDouble() != 0.0;
    // Any non-zero integer value, whether read signed or unsigned, counts as YES.
    if (isNumber(value))
        return value.toLongLong() != 0 || value.toULongLong() != 0;
    return false;
}

bool QMUserDefaultKit::getFromUserDefaults_BOOL_withDefaultValue(const QString &key, bool defaultValue)
{
    const QVariant value = getFromUserDefaults_Object(key);
    if (!value.isValid())
        return defaultValue;
    return TextValue::boolValue(TextValue::description(value));
}

QString QMUserDefaultKit::getFromUserDefaults_NSString(const QString &key)
{
    const QVariant value = defaults().objectForKey(key);
    // Unlike the form with a default, a non-text value is not converted and gives a null text.
    return isText(value) ? value.toString() : QString();
}

QString QMUserDefaultKit::getFromUserDefaults_NSString_withDefaultValue(const QString &key, const QString &defaultValue)
{
    const QVariant value = getFromUserDefaults_Object(key);
    if (!value.isValid())
        return defaultValue;
    return TextValue::description(value);
}

QVariant QMUserDefaultKit::getFromUserDefaults_Array(const QString &key)
{
    // No decoding happens here; for an array written by saveToUserDefaultsForKey_ArrayValue, the
    // result is the raw archive bytes.
    return defaults().objectForKey(key);
}

QVariantList QMUserDefaultKit::getFromUserDefaults_Array_withDefaultValue(const QString &key,
                                                                          const QVariantList &defaultValue)
{
    const QByteArray data = getFromUserDefaults_Data(key);
    // An absent key, non-data value and present-but-empty data all end here with the default.
    if (data.isEmpty())
        return defaultValue;
    KeyedUnarchiver unarchiver;
    const QVariant root = unarchiver.decodeRoot(data);
    const int type = root.metaType().id();
    // Only list roots are accepted; a QStringList root is returned through toList as a
    // QVariantList.
    if (type != QMetaType::QVariantList && type != QMetaType::QStringList) {
        qCWarning(lcUserDefaultKit) << "stored array under" << key << "cannot be read:" << unarchiver.errorString();
        return defaultValue;
    }
    return root.toList();
}

QVariant QMUserDefaultKit::getFromUserDefaults_Object(const QString &key)
{
    return defaults().objectForKey(key);
}

QByteArray QMUserDefaultKit::getFromUserDefaults_Data(const QString &key)
{
    const QVariant value = defaults().objectForKey(key);
    if (value.metaType().id() != QMetaType::QByteArray)
        return QByteArray();
    QByteArray data = value.toByteArray();
    // A null array stored under the key still returns non-null, so a caller can tell stored empty
    // data from an absent key.
    if (data.isNull())
        data = QByteArray(""); // present but empty: not the same as absent
    return data;
}

void QMUserDefaultKit::saveToUserDefaultsForKey_BOOLValue(const QString &key, bool value)
{
    storeAndSync(key, QVariant(value));
}

void QMUserDefaultKit::saveToUserDefaultsForKey_IngeterValue(const QString &key, int value)
{
    storeAndSync(key, QVariant(value));
}

void QMUserDefaultKit::saveToUserDefaultsForKey_ObjectValue(const QString &key, const QVariant &value)
{
    storeAndSync(key, value);
}

void QMUserDefaultKit::saveToUserDefaultsForKey_DoubleValue(const QString &key, double value)
{
    storeAndSync(key, QVariant(value));
}

void QMUserDefaultKit::saveToUserDefaultsForKey_NSStringValue(const QString &key, const QString &value)
{
    // A null text is stored as the empty text: the key then reads back as "".
    storeAndSync(key, QVariant(value.isNull() ? QStringLiteral("") : value));
}

void QMUserDefaultKit::saveToUserDefaultsForKey_ArrayValue(const QString &key, const QVariantList &value)
{
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(QVariant(value));
    // Even when archiving gives no data, the empty data is stored, and
    // getFromUserDefaults_Array_withDefaultValue then reads the key as its default.
    if (data.isEmpty())
        qCWarning(lcUserDefaultKit) << "array under" << key << "could not be archived";
    storeAndSync(key, QVariant(data));
}
