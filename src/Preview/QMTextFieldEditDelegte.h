#pragma once

class QMTextFieldEdit;

/** @brief What a QMTextFieldEdit tells the box that owns it. Both operations are optional (the defaults do nothing). */
class QMTextFieldEditDelegte
{
public:
    virtual ~QMTextFieldEditDelegte() = default;
    /** @brief The field is about to change its selection: a click into the text, a caret move, the start of an edit. */
    virtual void textFileBegainEdit(QMTextFieldEdit *field) { (void)field; }
    /** @brief 0.1 s after a change of the text, once the attributes are applied again. */
    virtual void textFileEdited(QMTextFieldEdit *field) { (void)field; }
};
