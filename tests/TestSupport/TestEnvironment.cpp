/*
 * Seals the process off before Qt starts. The constructor makes a unique temporary root and points
 * HOME and the XDG folder variables at fresh folders inside it. It gives the runtime folder
 * owner-only access, sets OVRIN_TESTING and picks the offscreen platform unless one was chosen.
 * The home path is kept in a file-level variable so the static home() can return it without an
 * instance. The object must exist before the application object, as OVRIN_TEST_MAIN builds it,
 * because Qt reads QT_QPA_PLATFORM when that object is made.
 */
#include "TestSupport/TestEnvironment.h"

#include "Engine/AVEditor/Media/QMAVMediaEngine.h"
#include "Engine/AVEditor/QMAVShapeImages.h"
#include "Utils/ResourceFolder.h"

#include <QDir>
#include <cstdlib>

namespace {
// Filled by the constructor; home() returns an empty text before any TestEnvironment exists.
QString g_home;

// Creates the folder first, so each variable names a folder that exists.
void setPath(const char *name, const QString &path)
{
    QDir().mkpath(path);
    qputenv(name, QFile::encodeName(path));
}
} // namespace

TestEnvironment::TestEnvironment()
    : m_root(QDir::tempPath() + QStringLiteral("/ovrin-test-XXXXXX"))
{
    // Without a root, every path below would start from an empty text, so the process stops
    // instead of running.
    if (!m_root.isValid())
        std::abort();
    g_home = m_root.path() + QStringLiteral("/home");
    setPath("HOME", g_home);
    setPath("XDG_CONFIG_HOME", g_home + QStringLiteral("/.config"));
    setPath("XDG_DATA_HOME", g_home + QStringLiteral("/.local/share"));
    setPath("XDG_CACHE_HOME", g_home + QStringLiteral("/.cache"));
    setPath("XDG_STATE_HOME", g_home + QStringLiteral("/.local/state"));
    setPath("XDG_DESKTOP_DIR", g_home + QStringLiteral("/Desktop"));
    setPath("XDG_DOCUMENTS_DIR", g_home + QStringLiteral("/Documents"));
    setPath("XDG_DOWNLOAD_DIR", g_home + QStringLiteral("/Downloads"));
    const QString runtime = m_root.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // Owner-only access (0700), the permissions Qt expects of a runtime folder.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    // The platform services refuse to power off, reboot or log out while this is set.
    qputenv("OVRIN_TESTING", "1");
    // Only an unset or empty variable is replaced, so a run can still ask for a visible platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does at start.
    QMAVShapeImages::setResourceProvider(ResourceFolder::imageNamed);
}

TestEnvironment::~TestEnvironment() = default;

QString TestEnvironment::home()
{
    return g_home;
}

void TestEnvironment::stopEngine()
{
    QMAVMediaEngine::stop();
}

void TestEnvironment::resetEngine()
{
    QMAVMediaEngine::resetForTests();
}
