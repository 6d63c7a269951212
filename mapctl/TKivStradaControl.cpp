/*
 * Puts a live map view behind two scriptable names. The member table ties each name to its
 * handler, and a handler asks for the view anew on each call, answering empty when there is none.
 */
#include "mapctl/TKivStradaControl.h"

#include "docmodel/TMapDocument.h"
#include "platform/text/Cp1251.h"

const CLSID CLSID_KivStrada = {0x9228C544, 0x4C22, 0x43F0, {0x96, 0x93, 0xEE, 0x5F, 0x4D, 0x70, 0xCD, 0xAD}};

std::span<const Member<TKivStradaControl>> TKivStradaControl::members()
{
    static const Member<TKivStradaControl> table[] = {
        {1, "FileName", MemberKind::GetPut, "s", &TKivStradaControl::FileName},
        {2, "Document", MemberKind::Get, "", &TKivStradaControl::Document},
    };
    return table;
}

void TKivStradaControl::FileName(Invocation &call)
{
    TKivStrada *view = control();
    if (!view) return call.returnEmpty();
    // Text travels as Windows-1251 in both directions. A put without a view has already returned
    // above, so its text is dropped.
    if (call.isPut()) view->set_FileName(cp1251::toQString(call.putText()));
    else call.returnText(cp1251::fromQString(view->FileName()));
}

void TKivStradaControl::Document(Invocation &call)
{
    TKivStrada *view = control();
    if (!view) return call.returnEmpty();
    call.returnChild(view->Document());
}

void RegisterKivStradaClass() { RegisterHostedClass<TKivStradaControl>(CLSID_KivStrada); }
