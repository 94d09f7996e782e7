#pragma once

#include "Library/QMLibraryPaneView.h"

/**
 * @brief The library of filter templates in the side bar. Its template grid and add command come with the template libraries; until then it is the titled, empty pane.
 */
class QMFilterLibraryView : public QMLibraryPaneView
{
    Q_OBJECT
public:
    explicit QMFilterLibraryView(QWidget *parent = nullptr);

    QString titleKey() const override { return QStringLiteral("filters"); }
    QString emptyImageName() const override { return QStringLiteral("filters"); }
};
