/*
 * Describes the editor's scriptable members in a static table and serves the single entry by
 * forwarding to the hosted widget.
 */
#include "codeedit/KivQuillpadControl.h"

const CLSID CLSID_KivQuillpad_Editor = {0x7FB727E9, 0xE9FC, 0x4CA5, {0xA4, 0x73, 0x3C, 0x0F, 0x79, 0xA6, 0xD9, 0xE8}};

std::span<const Member<TKivQuillpadControl>> TKivQuillpadControl::members()
{
    static const Member<TKivQuillpadControl> table[] = {
        {1, "Body", MemberKind::GetPut, "s", &TKivQuillpadControl::Body},
    };
    return table;
}

void TKivQuillpadControl::Body(Invocation &call)
{
    TKivQuillpad *editor = control();
    // With no widget there is no text to read or replace, so both directions answer empty.
    if (!editor) return call.returnEmpty();
    if (call.isPut()) editor->set_Body(call.putText());
    else call.returnText(editor->get_Body());
}

void RegisterKivQuillpadClass() { RegisterHostedClass<TKivQuillpadControl>(CLSID_KivQuillpad_Editor); }
