// The map view as a control class of the class table, so that a designed form's ActiveX
// host can hold a live map. Scripts reach it through the host's Interface, which answers
// FileName (read and write: loading by file name) and Document (the map document).
#pragma once

#include "mapctl/TKivStrada.h"
#include "scriptbase/HostedControl.h"

extern const CLSID CLSID_KivStrada; // {9228C544-4C22-43F0-9693-EE5F4D70CDAD}
inline constexpr const char *ProgID_KivStrada = "KivStrada.KivStrada";

class TKivStradaControl : public HostedControl<TKivStradaControl, TKivStrada> {
public:
    static std::span<const Member<TKivStradaControl>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

private:
    void FileName(Invocation &call);
    void Document(Invocation &call);
};

// Makes the class known to the class table of this process (once).
void RegisterKivStradaClass();
