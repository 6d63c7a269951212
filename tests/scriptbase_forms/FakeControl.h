// A designer control without a window: it keeps every value it is given, so the property
// table's value rules can be checked on their own. Names are checked as the class library
// checks them; a grid keeps its counts at 1 or more and owns a cell store.
#pragma once

#include "platform/vcl/TBitmap.h"
#include "platform/vcl/TFont.h"
#include "platform/vcl/TStrings.h"
#include "platform/vcl/VclComponent.h"
#include "scriptbase/TGridCells.h"
#include "scriptbase/TKivDesignLib.h"

#include <map>
#include <memory>

class FakeControl : public TDesignControl {
public:
    explicit FakeControl(std::string className) : className_(std::move(className))
    {
        if (className_ == "TQFGrid") {
            cells_ = new TGridCells;
            numbers_[DesignProp::ColCount] = numbers_[DesignProp::RowCount] = 5;
            cells_->SetRowCount(5);
            cells_->SetColCount(5);
        }
        lib_ = std::make_unique<TKivDesignLib>(this);
    }
    ~FakeControl() override
    {
        lib_.reset();
        if (cells_) cells_->Release();
    }

    std::string ClassName() const override { return className_; }
    TKivDesignLib *Tag() const override { return lib_.get(); }
    bool flagValue(DesignProp p) const override { return flags_.count(p) ? flags_.at(p) : false; }
    void setFlagValue(DesignProp p, bool v) override { flags_[p] = v; }
    std::int32_t numberValue(DesignProp p) const override { return numbers_.count(p) ? numbers_.at(p) : 0; }
    void setNumberValue(DesignProp p, std::int32_t v) override
    {
        if (p == DesignProp::ColCount || p == DesignProp::RowCount) v = std::max(v, 1);
        ++numberWrites;
        numbers_[p] = v;
    }
    std::string textValue(DesignProp p) const override { return texts_.count(p) ? texts_.at(p) : std::string(); }
    void setTextValue(DesignProp p, const std::string &v) override
    {
        if (p == DesignProp::Name && !vcl::IsValidIdent(v)) throw vcl::EComponentError("bad name");
        texts_[p] = v;
    }
    TFont *designFont() override { return &font_; }
    TStrings *designItems() override { return &items_; }
    TBitmap *designBitmap() override { return &bitmap_; }
    TGridCells *designCells() override { return cells_; }
    void repaintControl() override { ++repaints; }
    void setClickHandler(ClickHandler h) override { click = std::move(h); }
    bool designMode() const override { return design_; }
    void setDesignMode(bool on) override { design_ = on; }

    int repaints = 0;
    int numberWrites = 0;
    ClickHandler click;

private:
    std::string className_;
    std::map<DesignProp, bool> flags_;
    std::map<DesignProp, std::int32_t> numbers_;
    std::map<DesignProp, std::string> texts_;
    TFont font_;
    TStrings items_;
    TBitmap bitmap_;
    TGridCells *cells_ = nullptr;
    bool design_ = false;
    std::unique_ptr<TKivDesignLib> lib_;
};
