// Keeps a design-time script stoppable. Design-time scripts run without a time-out, so one that
// loops for good would hold the environment: while the script runs, the engine's step hook
// comes here, and once the script has run for a few seconds a small window offers
// "Остановить" (Escape stops it too). From then on the program's events are processed between
// script steps, with the user's input going only to that window; closing the main window
// stops the script as well (the main window asks through the pipeline).
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <memory>

class QWidget;
namespace script { class ScriptControl; }

class DesignScriptGuard : public QObject {
    Q_OBJECT
public:
    // Watches `engine` from now until it is destroyed; sets and clears the engine's step hook.
    DesignScriptGuard(script::ScriptControl &engine, int patienceMs);
    ~DesignScriptGuard() override;

    // Stops the script; the rest of the design-time script's steps are skipped.
    void stop();
    bool stopped() const { return stopped_; }
    // The stop window, once shown.
    QWidget *window() const { return window_.get(); }

    // While the script waits for the user (its MsgBox or InputBox): the user's input reaches
    // the box, and the wait does not count as the script's running time. `guard` may be null.
    class UserWait {
    public:
        explicit UserWait(DesignScriptGuard *guard);
        ~UserWait();
        UserWait(const UserWait &) = delete;
        UserWait &operator=(const UserWait &) = delete;

    private:
        DesignScriptGuard *guard_;
    };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step();
    void showWindow();
    bool inWindow(QObject *object) const;

    script::ScriptControl &engine_;
    const int patienceMs_;
    QElapsedTimer clock_;
    std::unique_ptr<QWidget> window_;
    bool stopped_ = false;
    int userWaits_ = 0;
};
