#pragma once

#include "Shell/QMMainWindow.h"

// The end of a test that opened the main window: no kind of edit panel keeps
// a loader (the program's panels or a test's stand-ins), so the next test
// installs what it needs on clean ground.
inline void clearEditPanelLoaders()
{
    using Panel = QMMainWindow::EditPanel;
    for (const Panel kind : {Panel::Video, Panel::Image, Panel::Audio, Panel::Text, Panel::Cut, Panel::Gauss})
        QMMainWindow::setEditPanelLoader(kind, {});
}
