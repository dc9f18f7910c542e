// Precompiled for every test program: the test framework is the heaviest header they share.
#include "cmake/pch/library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/Value.h"
