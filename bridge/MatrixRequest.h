#pragma once

// The body of a matrix call: a single call's fields plus the page size and the tables asked
// for, each with its page, filters and sorts.

#include <cstdint>
#include <memory>
#include <vector>

#include "bridge/RequestTable.h"
#include "bridge/SingleRequest.h"

class MatrixRequest;
using MatrixRequestPtr = std::shared_ptr<MatrixRequest>;

class MatrixRequest : public SingleRequest {
public:
    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    // The matrix body: parameters go exactly as held (left out when there is no list), each
    // filter's operator and and/or labels become the bridge's English words (a label that is
    // not one of them leaves its key out), "Header" is never sent.
    Dictionary toDictionary() const override;

    std::int64_t PageSize = 0;
    std::vector<RequestTablePtr> Tables;
};
