#pragma once

#include "Engine/AVEditor/QMAVAssetInfo.h"

#include <QString>

#include <functional>

/**
 * @brief The one place where items learn about their source files.
 *
 * Items call probe() when they are given a file. The answer comes from a
 * replaceable provider: by default the media module's probe (QMAVMediaProbe),
 * through the shared QMAVProbeCache, so items on one file open it once; tests
 * install a provider that answers without touching files. The provider is called on the
 * thread that sets the item's file (the main thread in practice) and must not
 * keep the caller waiting without end.
 */
class QMAVAssetProbe
{
public:
    using Provider = std::function<QMAVAssetInfo(const QString &localPath)>;

    /** @brief What the current provider answers for @p localPath; invalid for an empty path. */
    static QMAVAssetInfo probe(const QString &localPath);

    /** @brief Replaces the provider; an empty function restores the default one. */
    static void setProvider(Provider provider);
    static void resetProvider();

    /** @brief The default provider's answer, whatever provider is installed. */
    static QMAVAssetInfo defaultProbe(const QString &localPath);
};
