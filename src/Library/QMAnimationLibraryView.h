#pragma once

#include "Library/QMLibraryPaneView.h"

/**
 * @brief The library of downloadable animation clips in the side bar. Its clip grid, download and add command come with the template libraries; until then it is the titled, empty pane.
 */
class QMAnimationLibraryView : public QMLibraryPaneView
{
    Q_OBJECT
public:
    explicit QMAnimationLibraryView(QWidget *parent = nullptr);

    QString titleKey() const override { return QStringLiteral("dlc"); }
    QString emptyImageName() const override { return QStringLiteral("animation"); }
};
