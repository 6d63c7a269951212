// Closes a menu that a test pops up and waits for: a step runs once the menu shows (from the
// event loop the menu runs), typically choosing an entry or pressing Escape. A menu still
// shown ten seconds after the step is hidden and fails the test, so that a menu left open
// never hangs it. It also keeps where the menu showed first (a platform may move a shown
// window later, to keep a frame on the screen).
#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

class MenuWhileOpen : public QObject {
public:
    MenuWhileOpen(QMenu *menu, std::function<void(QMenu &)> step) : menu_(menu), step_(std::move(step))
    {
        if (menu) menu->installEventFilter(this);
        watched_ = menu;
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, [this] { check(); });
        poll_.start();
    }

    // The user clicks the entry at `index`.
    static void Choose(QMenu &menu, int index)
    {
        QAction *entry = menu.actions().value(index);
        ASSERT_TRUE(entry) << "no entry " << index;
        const QPoint at = menu.actionGeometry(entry).center();
        QTest::mouseMove(&menu, at);
        QTest::mouseClick(&menu, Qt::LeftButton, {}, at);
    }
    // The user dismisses the menu.
    static void Dismiss(QMenu &menu) { QTest::keyClick(&menu, Qt::Key_Escape); }

    // Where the menu was when it first showed; none before.
    std::optional<QPoint> shownAt() const { return shownAt_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Compared by address: the menu also sends events while it is destroyed.
        if (watched == watched_ && event->type() == QEvent::Show && !shownAt_) shownAt_ = menu_->pos();
        return false;
    }

private:
    void check()
    {
        if (!menu_) return poll_.stop();
        if (!stepped_) {
            if (!menu_->isVisible()) return;
            stepped_ = true;
            shownFor_.start();
            step_(*menu_);
            return;
        }
        if (menu_->isVisible() && shownFor_.elapsed() > 10000) {
            ADD_FAILURE() << "the menu stayed open";
            menu_->hide();
            poll_.stop();
        }
    }

    QPointer<QMenu> menu_;
    const QObject *watched_ = nullptr;
    std::function<void(QMenu &)> step_;
    QTimer poll_;
    QElapsedTimer shownFor_;
    bool stepped_ = false;
    std::optional<QPoint> shownAt_;
};
