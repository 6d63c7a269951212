// A BSTR made for one call and freed when its scope ends.
#pragma once

#include "platform/com/Com.h"

class OwnedBstr {
public:
    explicit OwnedBstr(std::u16string_view text) : value_(SysAllocString(text)) {}
    ~OwnedBstr() { SysFreeString(value_); }
    OwnedBstr(const OwnedBstr &) = delete;
    OwnedBstr &operator=(const OwnedBstr &) = delete;

    BSTR get() const { return value_; }

private:
    BSTR value_;
};
