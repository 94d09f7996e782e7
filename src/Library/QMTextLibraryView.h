#pragma once

#include "Library/QMLibraryPaneView.h"

/**
 * @brief The library of text templates in the side bar. Its template grid and add command come with the template libraries; until then it is the titled, empty pane.
 */
class QMTextLibraryView : public QMLibraryPaneView
{
    Q_OBJECT
public:
    explicit QMTextLibraryView(QWidget *parent = nullptr);

    QString titleKey() const override { return QStringLiteral("text"); }
    QString emptyImageName() const override { return QStringLiteral("text"); }
};
