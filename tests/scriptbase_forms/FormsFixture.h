// A hidden form window for designer controls, and shortcuts for reading and writing their
// properties by name as the parser and the property grid do (text values).
#pragma once

#include "../scriptbase_wrappers/ScriptCall.h"
#include "scriptbase/DesignControls.h"
#include "scriptbase/VariantHelpers.h"

#include <QWidget>

#include <gtest/gtest.h>

class FormsTest : public ::testing::Test {
protected:
    FormsTest() { form.resize(400, 300); }

    TQFControlBase *make(DesignClass cls, QWidget *owner = nullptr)
    {
        return CreateDesignControl(int(cls), owner ? owner : &form);
    }
    static int set(TQFControlBase *c, const char *name, const std::string &value)
    {
        VARIANT v;
        VariantFromString(&v, value);
        const int result = c->Tag()->SetPropertyValue(name, v);
        VariantRelease(&v);
        return result;
    }
    static std::string get(TQFControlBase *c, const char *name)
    {
        VARIANT v = c->Tag()->GetPropertyValue(name);
        std::string text = VariantDisplayText(v);
        if (v.vt == VT_BSTR) VariantRelease(&v);
        return text;
    }

    QWidget form;
};
