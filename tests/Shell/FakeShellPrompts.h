#pragma once

#include "Shell/QMShellPrompts.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

/**
 * @brief Recording stand-in for the shell's prompts, installed for its
 * lifetime. The recovery question is a plain hidden widget; the test answers
 * it with answerRecovery().
 */
class FakeShellPrompts : public QMShellPrompts
{
public:
    FakeShellPrompts() { QMShellPrompts::setInstance(this); }
    ~FakeShellPrompts() override
    {
        QMShellPrompts::setInstance(nullptr);
        delete recoveryWindow;
    }
    FakeShellPrompts(const FakeShellPrompts &) = delete;
    FakeShellPrompts &operator=(const FakeShellPrompts &) = delete;

    QWidget *showRecoveryQuestion(std::function<void(int)> answer) override
    {
        ++recoveryQuestions;
        recoveryAnswer = std::move(answer);
        delete recoveryWindow;
        recoveryWindow = new QWidget();
        return recoveryWindow;
    }
    void showSaveChanges(QWidget *mainWindow, const SaveChangesRequest &request) override
    {
        saveChangesWindows.append(mainWindow);
        saveChangesRequests.append(request);
    }
    void showMessage(QWidget *, const QString &text) override { messages.append(text); }
    void askQuestion(QWidget *, const QString &text, std::function<void(bool)> answer) override
    {
        questions.append(text);
        questionAnswer = std::move(answer);
    }
    /** @brief Answers the last question as the user would. */
    void answerQuestion(bool yes)
    {
        if (auto answer = std::exchange(questionAnswer, {}))
            answer(yes);
    }

    /** @brief Answers the open recovery question as the user would (1 restore, 0 cancel); closes it. */
    void answerRecovery(int result)
    {
        auto answer = std::exchange(recoveryAnswer, {});
        delete recoveryWindow;
        if (answer)
            answer(result);
    }

    int recoveryQuestions = 0;
    std::function<void(int)> recoveryAnswer;
    QPointer<QWidget> recoveryWindow;
    QList<QWidget *> saveChangesWindows;
    QList<SaveChangesRequest> saveChangesRequests;
    QStringList messages;
    QStringList questions;
    std::function<void(bool)> questionAnswer;
};
