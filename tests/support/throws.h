// One assertion for "this statement fails with this error", in place of a try/catch per test.
#pragma once

#include <gmock/gmock.h>

#include <exception>
#include <string>

// Passes when `statement` throws a `type` whose what() equals `message` (a text) or matches it
// (a matcher such as HasSubstr or StartsWith); an error of another type, or none, fails it.
#define EXPECT_THROW_MSG(statement, type, message) \
  EXPECT_THAT([&] { statement; }, ::testing::ThrowsMessage<type>(message))

// The same where the error carries more than its text: `matcher` sees the whole error, e.g.
// AllOf(Property(&UpdateError::failure, ...), WhatIs(StartsWith(...))).
#define EXPECT_THROW_THAT(statement, type, matcher) \
  EXPECT_THAT([&] { statement; }, ::testing::Throws<type>(matcher))

namespace zpx::testing {

// Matches an error whose what() matches `message`.
template <typename Matcher>
auto WhatIs(Matcher message) {
  return ::testing::ResultOf(
      "what()", [](const std::exception& e) { return std::string(e.what()); }, message);
}

}  // namespace zpx::testing
