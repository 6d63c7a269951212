// TXUMWindow: the "window" object of a running application, the run-time's own object:
// its forms, menus, blobs, timers and database, the window's bounds and the screen's, the
// map view's tool windows, script variables, messages, painting and the end of the run.
#pragma once

#include "scriptbase/ScriptObject.h"

class RunSession;

class TXUMWindow : public ScriptClass<TXUMWindow> {
public:
    static std::span<const Member<TXUMWindow>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    // The session outlives the object's use: it frees the engine holding it first.
    explicit TXUMWindow(RunSession &session) : session_(session) {}

protected:
    ~TXUMWindow() override = default;

private:
    void Blobs(Invocation &call);
    void Bounds(Invocation &call);
    void CommStateSelector(Invocation &call);
    void Forms(Invocation &call);
    void IBDataBase(Invocation &call);
    void LayersWin(Invocation &call);
    void Menus(Invocation &call);
    void NawigatorBox(Invocation &call);
    void NoSuchWindow(Invocation &call);
    void Screen(Invocation &call);
    void Timers(Invocation &call);
    void Version(Invocation &call);
    void AddVariable(Invocation &call);
    void alert(Invocation &call);
    void Exit(Invocation &call);
    void Paint(Invocation &call);
    void ShowFindDialog(Invocation &call);
    void ShowAboutBox(Invocation &call);

    RunSession &session_;
};
