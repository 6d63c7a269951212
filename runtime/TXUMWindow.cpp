/*
 * Answers a script's use of the window object by passing it on to the run session, its document or
 * its main window; the object holds nothing but the session reference. The member table ties a
 * dispatch id and a name to a handler. A read-write member has one handler for both directions,
 * which asks isPut() first. Each handler ends by giving the Invocation a value, a child object or
 * null.
 */
#include "runtime/TXUMWindow.h"

#include "docmodel/TMapBlobs.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapForms.h"
#include "docmodel/TMapMenus.h"
#include "runtime/TIBDataBase.h"
#include "runtime/TXUMTimers.h"
#include "docmodel/TMapScriptData.h"
#include "mapctl/TKivStrada.h"
#include "runtime/RunSession.h"
#include "runtime/RunWindow.h"
#include "scriptbase/VariantHelpers.h"

#include <QGuiApplication>
#include <QScreen>

std::span<const Member<TXUMWindow>> TXUMWindow::members()
{
    // The signature letters go with the accessors the handlers use: "b" with putBool, "s" with
    // textArg and "v" with variantArg. A letter changed here needs the matching change in its
    // handler.
    static const Member<TXUMWindow> table[] = {
        {1, "Blobs", MemberKind::Get, "", &TXUMWindow::Blobs},
        {2, "Bounds", MemberKind::Get, "", &TXUMWindow::Bounds},
        {3, "CommStateSelector", MemberKind::GetPut, "b", &TXUMWindow::CommStateSelector},
        {4, "Forms", MemberKind::Get, "", &TXUMWindow::Forms},
        {5, "IBDataBase", MemberKind::Get, "", &TXUMWindow::IBDataBase},
        {6, "LayersWin", MemberKind::GetPut, "b", &TXUMWindow::LayersWin},
        {7, "Menus", MemberKind::Get, "", &TXUMWindow::Menus},
        {8, "NawigatorBox", MemberKind::GetPut, "b", &TXUMWindow::NawigatorBox},
        {9, "PropertyWin", MemberKind::GetPut, "b", &TXUMWindow::NoSuchWindow},
        {10, "ScaleBox", MemberKind::GetPut, "b", &TXUMWindow::NoSuchWindow},
        {11, "Screen", MemberKind::Get, "", &TXUMWindow::Screen},
        {12, "Timers", MemberKind::Get, "", &TXUMWindow::Timers},
        {13, "Version", MemberKind::Get, "", &TXUMWindow::Version},
        {14, "AddVariable", MemberKind::Method, "s", &TXUMWindow::AddVariable},
        {15, "alert", MemberKind::Method, "v", &TXUMWindow::alert},
        {16, "Exit", MemberKind::Method, "", &TXUMWindow::Exit},
        {17, "Paint", MemberKind::Method, "", &TXUMWindow::Paint},
        {18, "ShowFindDialog", MemberKind::Method, "", &TXUMWindow::ShowFindDialog},
        {19, "ShowAboutBox", MemberKind::Method, "", &TXUMWindow::ShowAboutBox},
    };
    return table;
}

void TXUMWindow::Blobs(Invocation &call)
{
    call.returnChild(session_.blobs());
}

void TXUMWindow::Bounds(Invocation &call)
{
    // frameGeometry takes in the title bar and borders, which geometry() would leave out.
    const QRect frame = session_.window().frameGeometry();
    call.returnFields({{"Left", frame.x()}, {"Top", frame.y()}, {"Width", frame.width()}, {"Height", frame.height()}});
}

void TXUMWindow::CommStateSelector(Invocation &call)
{
    TKivStrada *map = session_.window().map();
    if (call.isPut()) {
        map->CommStateSelector = call.putBool();
        call.returnNull();
    } else {
        call.returnBool(map->CommStateSelector);
    }
}

void TXUMWindow::Forms(Invocation &call)
{
    // Forms and menus come from the script data of the session's document, while blobs, timers and
    // the database belong to the session itself.
    call.returnChild(session_.document()->scriptData()->Forms());
}

void TXUMWindow::IBDataBase(Invocation &call)
{
    call.returnChild(session_.database());
}

void TXUMWindow::LayersWin(Invocation &call)
{
    TKivStrada *map = session_.window().map();
    if (call.isPut()) {
        map->set_LayersEdit(call.putBool());
        call.returnNull();
    } else {
        call.returnBool(map->get_LayersEdit());
    }
}

void TXUMWindow::Menus(Invocation &call)
{
    call.returnChild(session_.document()->scriptData()->Menus());
}

void TXUMWindow::NawigatorBox(Invocation &call)
{
    if (call.isPut()) {
        session_.window().navigators()->setVisible(call.putBool());
        call.returnNull();
    } else {
        // isHidden tells whether the box itself was hidden, so the value put is read back even
        // while the run window is not on screen; isVisible would then be false.
        call.returnBool(!session_.window().navigators()->isHidden());
    }
}

// The run-time has no property window and no scale box: they read as hidden, and showing
// them changes nothing.
void TXUMWindow::NoSuchWindow(Invocation &call)
{
    if (call.isPut()) call.returnNull();
    else call.returnBool(false);
}

void TXUMWindow::Screen(Invocation &call)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the empty QRect makes both fields 0.
    const QRect area = screen ? screen->geometry() : QRect();
    call.returnFields({{"Width", area.width()}, {"Height", area.height()}});
}

void TXUMWindow::Timers(Invocation &call)
{
    call.returnChild(session_.timers());
}

void TXUMWindow::Version(Invocation &call)
{
    call.returnInt(2);
}

void TXUMWindow::AddVariable(Invocation &call)
{
    // The declaration is built in the script's own language: the argument "total" becomes "Dim
    // total" in VBScript and "var total" otherwise.
    session_.addCode((session_.isVBScript() ? "Dim " : "var ") + call.textArg(0));
    call.returnNull();
}

void TXUMWindow::alert(Invocation &call)
{
    // The argument arrives as a raw variant, so a number or a boolean is turned into text here and
    // not by the table's signature.
    session_.alert(VariantToText(&call.variantArg(0)));
    call.returnNull();
}

void TXUMWindow::Exit(Invocation &call)
{
    session_.exit();
    call.returnNull();
}

void TXUMWindow::Paint(Invocation &call)
{
    session_.window().map()->Paint();
    call.returnNull();
}

void TXUMWindow::ShowFindDialog(Invocation &call)
{
    session_.window().map()->ShowFindDialog();
    call.returnNull();
}

void TXUMWindow::ShowAboutBox(Invocation &call)
{
    session_.showAbout();
    call.returnNull();
}
