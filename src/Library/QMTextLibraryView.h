#pragma once

#include "Library/QMTemplateLibraryView.h"
#include "Model/QMPlistHelper.h"

/**
 * @brief The library of text templates in the side bar (track code 4). Its
 * template grid comes with the template libraries; the add command and the
 * template count are QMTemplateLibraryView's.
 */
class QMTextLibraryView : public QMTemplateLibraryView
{
    Q_OBJECT
public:
    explicit QMTextLibraryView(QWidget *parent = nullptr);

    QString titleKey() const override { return QStringLiteral("text"); }
    QString emptyImageName() const override { return QStringLiteral("text"); }
protected:
    bool previewTemplate(const QMMaterialEntityPtr &entity, bool fromDoubleClick) override;

public:
    QMAVTrackCode trackCode() const override { return QMAVTrackCode::Text; }
};
