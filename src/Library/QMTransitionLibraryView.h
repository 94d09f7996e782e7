#pragma once

#include "Library/QMTemplateLibraryView.h"
#include "Model/QMPlistHelper.h"

/**
 * @brief The library of transition templates in the side bar (track code 7). Its
 * template grid comes with the template libraries; the add command and the
 * template count are QMTemplateLibraryView's.
 */
class QMTransitionLibraryView : public QMTemplateLibraryView
{
    Q_OBJECT
public:
    explicit QMTransitionLibraryView(QWidget *parent = nullptr);

    QString titleKey() const override { return QStringLiteral("transitions"); }
    QString emptyImageName() const override { return QStringLiteral("transitions"); }
protected:
    bool previewTemplate(const QMMaterialEntityPtr &entity, bool fromDoubleClick) override;

public:
    QMAVTrackCode trackCode() const override { return QMAVTrackCode::Transition; }
    int logLines() const override { return LogContextMenu; }
};
