// Answers modal dialogs that a test expects one after another, for tests of windows whose
// commands open several dialogs in a row.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <vector>

// Answers the modal dialogs that show up one after another, each with the next answer; a
// dialog left over or an answer left unused fails the test.
class DialogSequence {
public:
    explicit DialogSequence(std::vector<std::function<void(QDialog &)>> answers)
        : answers_(std::move(answers))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
        clock_.start();
    }
    ~DialogSequence() { EXPECT_EQ(next_, answers_.size()) << "dialogs not shown"; }

private:
    void poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == last_) return;
        if (next_ >= answers_.size() || clock_.elapsed() > 10000) {
            ADD_FAILURE() << "unexpected dialog " << dialog->windowTitle().toStdString();
            dialog->reject();
            return;
        }
        last_ = dialog;
        answers_[next_++](*dialog);
    }

    std::vector<std::function<void(QDialog &)>> answers_;
    std::size_t next_ = 0;
    QPointer<QDialog> last_;
    QTimer timer_;
    QElapsedTimer clock_;
};
