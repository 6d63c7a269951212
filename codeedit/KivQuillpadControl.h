// The code editor as a control class of the class table, so that a designed form's ActiveX
// host can hold one. Scripts reach it through the host's Interface, which answers Body
// (read and write: the whole text).
#pragma once

#include "codeedit/KivQuillpad.h"
#include "scriptbase/HostedControl.h"

extern const CLSID CLSID_KivQuillpad_Editor; // {7FB727E9-E9FC-4CA5-A473-3C0F79A6D9E8}
inline constexpr const char *ProgID_KivQuillpad_Editor = "KivQuillpad.CodeEditor";

class TKivQuillpadControl : public HostedControl<TKivQuillpadControl, TKivQuillpad> {
public:
    static std::span<const Member<TKivQuillpadControl>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

private:
    void Body(Invocation &call);
};

// Makes the class known to the class table of this process (once).
void RegisterKivQuillpadClass();
