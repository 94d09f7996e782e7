/*
 * Declares the prompt set the program uses by default, overriding each QMShellPrompts call with
 * one of its own windows.
 */
#pragma once

#include "Shell/QMShellPrompts.h"

/**
 * @brief The program's own prompts: QMFileRecoveryWindow, QMWorkChangeSaveWindow
 * and QMShellMessageWindow.
 */
class QMDefaultShellPrompts : public QMShellPrompts
{
public:
    QWidget *showRecoveryQuestion(std::function<void(int result)> answer) override;
    void showSaveChanges(QWidget *mainWindow, const SaveChangesRequest &request) override;
    void showMessage(QWidget *window, const QString &text) override;
    void askQuestion(QWidget *window, const QString &text, std::function<void(bool yes)> answer) override;
};
