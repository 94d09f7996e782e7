#include "Shell/QMShellPrompts.h"

#include "Shell/QMDefaultShellPrompts.h"

namespace {
QMShellPrompts *g_installed = nullptr;
} // namespace

QMShellPrompts::~QMShellPrompts() = default;

QMShellPrompts &QMShellPrompts::instance()
{
    if (g_installed)
        return *g_installed;
    static QMDefaultShellPrompts prompts;
    return prompts;
}

void QMShellPrompts::setInstance(QMShellPrompts *prompts)
{
    g_installed = prompts;
}
