#pragma once

#include "Preview/QMDragBoxGeometry.h"

#include <QLineEdit>
#include <QTextCharFormat>

#include <functional>

class QMTextFieldEditDelegte;

/**
 * @brief The editable field of an on-picture text box: one line of text with
 * one set of attributes (the text layer's font, colour and underline).
 *
 * Before a change reaches the box's item the field tells its owner the change
 * (setChangeHandler: the box's width rule); 0.1 s after each change it
 * applies the attributes to the whole text again and reports textFileEdited.
 * A report still pending can be given at once with commitEditing(), so text
 * typed just before the box is locked or removed is never lost. Main thread.
 */
class QMTextFieldEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit QMTextFieldEdit(QWidget *parent = nullptr);
    ~QMTextFieldEdit() override;

    void setAttributes(const QTextCharFormat &attributes);
    QTextCharFormat attributes() const { return m_attributes; }
    /** @brief Not owned; the box that owns the field. */
    void setEditDelegate(QMTextFieldEditDelegte *delegate) { m_editDelegate = delegate; }
    QMTextFieldEditDelegte *editDelegate() const { return m_editDelegate; }
    using ChangeHandler = std::function<void(const QString &before, const QMDragBoxGeometry::TextChange &)>;
    /** @brief Called for every change of the text by the user, with the text before it and the change. */
    void setChangeHandler(ChangeHandler handler)
    {
        m_changeHandler = std::move(handler);
    }
    /** @brief Sets the text as the item holds it (no change is reported). */
    void setContent(const QString &text);
    /** @brief Gives a report still waiting for its 0.1 s at once. */
    void commitEditing();
    bool hasPendingEdit() const { return m_pending > 0; }

    static constexpr double kReapplySeconds = 0.1;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void textDidChange(const QString &text);
    void willChangeSelection();
    void applyAttributes();
    void report();

    QTextCharFormat m_attributes;
    QMTextFieldEditDelegte *m_editDelegate = nullptr;
    ChangeHandler m_changeHandler;
    QString m_before;
    int m_pending = 0;
};
