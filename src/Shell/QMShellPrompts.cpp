#include "Shell/QMShellPrompts.h"

#include "Utils/ToolLog.h"

namespace {

QMShellPrompts *g_installed = nullptr;

// Before the application installs its dialogs (or after it is gone), a
// question is answered no (the recovery question not at all: its file stays
// offered) and a message only reaches the log.
class QMSilentShellPrompts : public QMShellPrompts
{
public:
    QWidget *showRecoveryQuestion(std::function<void(int result)>) override
    {
        ToolLog(QStringLiteral("recovery question with no prompts installed: left for the next start"));
        return nullptr;
    }
    void showSaveChanges(QWidget *, const SaveChangesRequest &) override
    {
        ToolLog(QStringLiteral("save-changes question with no prompts installed: nothing done"));
    }
    void showMessage(QWidget *, const QString &text) override { ToolLog(QStringLiteral("message: %1").arg(text)); }
    void askQuestion(QWidget *, const QString &text, std::function<void(bool yes)> answer) override
    {
        ToolLog(QStringLiteral("question with no prompts installed, answered no: %1").arg(text));
        if (answer)
            answer(false);
    }
};

} // namespace

QMShellPrompts::~QMShellPrompts() = default;

QMShellPrompts &QMShellPrompts::instance()
{
    if (g_installed)
        return *g_installed;
    static QMSilentShellPrompts silent;
    return silent;
}

void QMShellPrompts::setInstance(QMShellPrompts *prompts)
{
    g_installed = prompts;
}

bool QMShellPrompts::isInstalled()
{
    return g_installed != nullptr;
}
