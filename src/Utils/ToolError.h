#pragma once

#include <QString>
#include <QVariantMap>

/**
 * @brief A failure of a file operation, as the file utilities hand it back and
 * as ToolLogError writes it.
 */
struct ToolError
{
    QString domain;
    qint64 code = 0;
    QVariantMap userInfo;
    QString localizedDescription;
    QString localizedFailureReason;
};
