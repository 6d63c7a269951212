// Answers the modal dialog a test opens: polls until a modal dialog is shown, then hands it to
// the test's answer. A dialog still open when the time limit passes is rejected (and the test
// fails), so no test can hang on a dialog nobody answers.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

class ModalDriver
{
public:
    explicit ModalDriver(std::function<void(QDialog &)> answer, int limitMs = 10000)
        : m_answer(std::move(answer)), m_limitMs(limitMs)
    {
        m_clock.start();
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    bool answered() const { return m_answered; }

private:
    void poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (m_clock.elapsed() > m_limitMs) {
            m_timer.stop();
            if (dialog) {
                ADD_FAILURE() << "a dialog was left open";
                dialog->reject();
            }
            return;
        }
        if (!dialog || !dialog->isVisible() || m_answered) return;
        m_answered = true;
        m_answer(*dialog);
    }

    std::function<void(QDialog &)> m_answer;
    int m_limitMs;
    bool m_answered = false;
    QElapsedTimer m_clock;
    QTimer m_timer;
};
