#pragma once

#include "Library/QMTemplateLibraryView.h"
#include "Model/QMPlistHelper.h"

/**
 * @brief The library of overlay templates in the side bar (track code 6). Its
 * template grid comes with the template libraries; the add command and the
 * template count are QMTemplateLibraryView's.
 */
class QMOverLayerLibraryView : public QMTemplateLibraryView
{
    Q_OBJECT
public:
    explicit QMOverLayerLibraryView(QWidget *parent = nullptr);

    QString titleKey() const override { return QStringLiteral("overlays"); }
    QString emptyImageName() const override { return QStringLiteral("overlay"); }
protected:
    bool previewTemplate(const QMMaterialEntityPtr &entity, bool fromDoubleClick) override;

public:
    QMAVTrackCode trackCode() const override { return QMAVTrackCode::Overlay; }
    int logLines() const override { return LogContextMenu | LogSelect | LogDeselect; }
};
