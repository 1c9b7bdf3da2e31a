// Page values: copies that stand apart from their source, equality by kind and contents, and
// containers nested far past any page's use that are made, copied, compared and dropped.
#include <gtest/gtest.h>

#include "test_host.h"
#include "webshellplugin/host/value.h"

namespace webshell::testing {
namespace {

constexpr int kMillion = 1000000;

// Follows the last element of each level, where the values below nest.
host::Value& innermost(host::Value& value) {
  host::Value* next = &value;
  for (;;) {
    if (host::Array* array = next->asArray(); array && !array->empty()) {
      next = &array->back();
    } else if (host::Dictionary* dictionary = next->asDictionary();
               dictionary && !dictionary->empty()) {
      next = &dictionary->rbegin()->second;
    } else {
      return *next;
    }
  }
}

// As `nestedValue`, with a number before the nested element at every level: `[0, [0, ... 1]]`,
// or `{"a": 0, "t": {...}}`.
host::Value nestedThroughLast(int levels, bool dictionaries) {
  host::Value value(1);
  for (int level = 0; level < levels; ++level) {
    if (dictionaries) {
      host::Dictionary dictionary;
      dictionary.emplace("a", 0);
      dictionary.emplace("t", std::move(value));
      value = host::Value(std::move(dictionary));
    } else {
      host::Array array{0};
      array.push_back(std::move(value));
      value = host::Value(std::move(array));
    }
  }
  return value;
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
  // A container that holds what another does and more is not the same, whichever comes first.
  const host::Value one(host::Array{1}), two(host::Array{1, 2});
  const host::Value keyed(host::Dictionary{{"a", 1}}),
      twoKeyed(host::Dictionary{{"a", 1}, {"b", 2}});
  EXPECT_NE(one, two);
  EXPECT_NE(two, one);
  EXPECT_NE(keyed, twoKeyed);
  EXPECT_NE(twoKeyed, keyed);
}

TEST(HostValues, AContainerMovedOntoItselfKeepsItsElements) {
  for (const host::Value& original : {host::Value(host::Array{1, "x", host::Array{2}}),
                                      host::Value(host::Dictionary{{"a", host::Array{1}}})}) {
    host::Value value = original;
    host::Value& same = value;
    value = std::move(same);
    EXPECT_EQ(value, original);
  }
}

// Copies and comparisons walk every level; the copy is dropped first, then the value itself.
void copyCompareAndDrop(const host::Value& deep) {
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
  copyCompareAndDrop(nestedValue(kMillion, false));
  assignOverDeepValues(false);
}

TEST(HostValues, MillionDeepDictionariesAreCopiedComparedAndDropped) {
  copyCompareAndDrop(nestedValue(kMillion, true));
  assignOverDeepValues(true);
}

// Each level holds a number first and the next level last, so that nothing is found by looking
// at a container's first element alone.
TEST(HostValues, ValuesNestedThroughTheirLastElementAreCopiedComparedAndDropped) {
  for (const bool dictionaries : {false, true})
    copyCompareAndDrop(nestedThroughLast(kMillion, dictionaries));
}

}  // namespace
}  // namespace webshell::testing
