#pragma once

#include "Library/QMLibraryPaneView.h"

/**
 * @brief The library of overlay templates in the side bar. Its template grid and add command come with the template libraries; until then it is the titled, empty pane.
 */
class QMOverLayerLibraryView : public QMLibraryPaneView
{
    Q_OBJECT
public:
    explicit QMOverLayerLibraryView(QWidget *parent = nullptr);

    QString titleKey() const override { return QStringLiteral("overlays"); }
    QString emptyImageName() const override { return QStringLiteral("overlay"); }
};
