#pragma once

// The bytes of one property-set stream: header, one section with its property list and values,
// zero-filled to 4096 bytes.

#include "reports/xls/CUnit.h"

class CHPSFPropertySet;

class CHPSFdoc : public CUnit {
public:
    CHPSFdoc(CDataStorage& storage, const CHPSFPropertySet& set);
};
