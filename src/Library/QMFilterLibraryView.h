#pragma once

#include "Library/QMTemplateLibraryView.h"
#include "Model/QMPlistHelper.h"

/**
 * @brief The library of filter templates in the side bar (track code 5). Its
 * template grid comes with the template libraries; the add command and the
 * template count are QMTemplateLibraryView's.
 */
class QMFilterLibraryView : public QMTemplateLibraryView
{
    Q_OBJECT
public:
    explicit QMFilterLibraryView(QWidget *parent = nullptr);

    QString titleKey() const override { return QStringLiteral("filters"); }
    QString emptyImageName() const override { return QStringLiteral("filters"); }
protected:
    bool previewTemplate(const QMMaterialEntityPtr &entity, bool fromDoubleClick) override;

public:
    QMAVTrackCode trackCode() const override { return QMAVTrackCode::Filter; }
    int logLines() const override { return LogDoubleClick | LogContextMenu | LogSelect | LogDeselect; }
};
