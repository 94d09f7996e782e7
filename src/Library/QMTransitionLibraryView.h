#pragma once

#include "Library/QMLibraryPaneView.h"

/**
 * @brief The library of transition templates in the side bar. Its template grid and add command come with the template libraries; until then it is the titled, empty pane.
 */
class QMTransitionLibraryView : public QMLibraryPaneView
{
    Q_OBJECT
public:
    explicit QMTransitionLibraryView(QWidget *parent = nullptr);

    QString titleKey() const override { return QStringLiteral("transitions"); }
    QString emptyImageName() const override { return QStringLiteral("transitions"); }
};
