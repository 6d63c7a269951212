// A control class for the ActiveX host: a label whose Caption scripts read and write. It is
// registered for a class id only while a TestControlClass lives.
#pragma once

#include "platform/com/ClassTable.h"
#include "platform/text/Cp1251.h"
#include "scriptbase/HostedControl.h"

#include <QLabel>

class HostedLabel : public HostedControl<HostedLabel, QLabel> {
public:
    static inline int made = 0;
    static inline int alive = 0;
    HostedLabel() { ++made, ++alive; }
    ~HostedLabel() override { --alive; }

    static std::span<const Member<HostedLabel>> members()
    {
        static const Member<HostedLabel> table[] = {
            {1, "Caption", MemberKind::GetPut, "s", &HostedLabel::Caption},
        };
        return table;
    }
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    using HostedControl::control;
    using HostedControl::designMode;

private:
    void Caption(Invocation &call)
    {
        QLabel *label = control();
        if (!label) return call.returnEmpty();
        if (call.isPut()) label->setText(cp1251::toQString(call.putText()));
        else call.returnText(cp1251::fromQString(label->text()));
    }
};

struct TestControlClass {
    explicit TestControlClass(const char *classId) : clsid(*GuidFromString(classId))
    {
        com::RegisterInprocClass(clsid, [] { return static_cast<IUnknown *>(static_cast<IDispatch *>(new HostedLabel)); },
                                 &cookie);
    }
    ~TestControlClass() { CoRevokeClassObject(cookie); }
    CLSID clsid;
    DWORD cookie = 0;
};
