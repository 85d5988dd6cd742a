/*
 * Checks that IsUndefined accepts the marker but not ordinary or large negative numbers.
 */
#include <gtest/gtest.h>

#include "core/types.h"

TEST(Types, UndefinedIsRecognised) {
  EXPECT_TRUE(orva::IsUndefined(orva::Undefined));
  EXPECT_FALSE(orva::IsUndefined(359.99));
  EXPECT_FALSE(orva::IsUndefined(-1e9));
}
