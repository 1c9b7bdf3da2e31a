// Page values: copies that stand apart from their source, equality by kind and contents, and
// containers nested far past any page's use that are made, copied, compared and dropped.
#include <gtest/gtest.h>

#include "test_host.h"
#include "webshellplugin/host/value.h"

namespace webshell::testing {
namespace {

constexpr int kMillion = 1000000;

host::Value& innermost(host::Value& value) {
  host::Value* next = &value;
  for (;;) {
    if (host::Array* array = next->asArray(); array && !array->empty()) {
      next = &array->front();
    } else if (host::Dictionary* dictionary = next->asDictionary();
               dictionary && !dictionary->empty()) {
      next = &dictionary->begin()->second;
    } else {
      return *next;
    }
  }
}

TEST(HostValues, CopiesStandApartAndEqualityKeepsKinds) {
  const host::Value shallow(host::Dictionary{
      {"a", host::Array{1, 2.5f, "x", nullptr, host::Dictionary{{"b", host::Array{}}}}},
      {"c", host::Dictionary{}},
      {"d", host::Bytes({1, 2})}});
  host::Value copy = shallow;
  EXPECT_EQ(copy, shallow);
  (*copy.asDictionary()->at("a").asArray())[1] = 2.5;  // a double is no float
  EXPECT_NE(copy, shallow);
  copy = shallow;
  EXPECT_EQ(copy, shallow);
  copy.asDictionary()->at("a").asArray()->back().asDictionary()->emplace("e", 0);
  EXPECT_NE(copy, shallow);
  EXPECT_EQ(shallow.find("a")->asArray()->back(),
            host::Value(host::Dictionary{{"b", host::Array{}}}));
  EXPECT_NE(host::Value(host::Array{}), host::Value(host::Dictionary{}));
  EXPECT_NE(host::Value(host::Dictionary{{"a", 1}}), host::Value(host::Dictionary{{"b", 1}}));
}

// Copies and comparisons walk every level; the copy is dropped first, then the value itself.
void copyCompareAndDrop(bool dictionaries) {
  const host::Value deep = nestedValue(kMillion, dictionaries);
  host::Value copy = deep;
  EXPECT_TRUE(copy == deep);
  innermost(copy) = 2;
  EXPECT_FALSE(copy == deep);
}

// Assignments drop what the value held before, also when the new value was one of its elements.
void assignOverDeepValues(bool dictionaries) {
  const host::Value deep = nestedValue(kMillion / 10, dictionaries);
  host::Value copy(host::Array{1});
  copy = deep;
  EXPECT_TRUE(copy == deep);
  copy = std::move(copy.isArray() ? copy.asArray()->front() : copy.asDictionary()->at("t"));
  EXPECT_TRUE(copy == nestedValue(kMillion / 10 - 1, dictionaries));
  copy = deep;
  EXPECT_TRUE(copy == deep);
}

TEST(HostValues, MillionDeepArraysAreCopiedComparedAndDropped) {
  copyCompareAndDrop(false);
  assignOverDeepValues(false);
}

TEST(HostValues, MillionDeepDictionariesAreCopiedComparedAndDropped) {
  copyCompareAndDrop(true);
  assignOverDeepValues(true);
}

}  // namespace
}  // namespace webshell::testing
