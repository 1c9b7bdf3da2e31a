/*
 * Does the deep work on values through explicit lists of pending elements. Copying and comparing
 * queue pointer pairs into trees that stay in place, whereas dropping moves the nested containers
 * themselves into its lists. Copy assignment builds a full copy and hands it to move assignment,
 * and a container replaced there ends in the destructor, which chooses between the lists and a
 * plain drop. A value that is itself a scalar bypasses the lists.
 */
#include "webshellplugin/host/value.h"

#include <algorithm>

namespace webshell::host {

namespace {

bool isContainer(const Value& value) { return value.isArray() || value.isDictionary(); }

// An empty container counts as having none, since destroying it goes no deeper.
bool hasElements(const Value& value) {
  if (const Array* array = value.asArray()) return !array->empty();
  if (const Dictionary* dictionary = value.asDictionary()) return !dictionary->empty();
  return false;
}

// Whether an element of the container is itself a container with elements.
bool holdsNestedElements(const Value& value) {
  if (const Array* array = value.asArray()) return std::ranges::any_of(*array, hasElements);
  if (const Dictionary* dictionary = value.asDictionary()) {
    return std::ranges::any_of(*dictionary,
                               [](const auto& entry) { return hasElements(entry.second); });
  }
  return false;
}

template <typename Visit>
void forEachElement(Value& value, Visit visit) {
  if (Array* array = value.asArray()) {
    std::ranges::for_each(*array, visit);
  } else if (Dictionary* dictionary = value.asDictionary()) {
    for (auto& entry : *dictionary) visit(entry.second);
  }
}

// Gives the elements' containers over to work lists, level by level, so that each container dies
// with elements that hold nothing further down. Out of line, so that dropping a shallow value
// stays cheap.
[[gnu::noinline]] void dropNestedElements(Value& value) {
  std::vector<Array> arrays;
  std::vector<Dictionary> dictionaries;
  const auto takeOut = [&](Value& element) {
    if (Array* array = element.asArray(); array && !array->empty()) {
      arrays.push_back(std::move(*array));
      // Emptied explicitly, because a moved-from map has no guaranteed content and the element's
      // destructor must find nothing left to walk.
      array->clear();
    } else if (Dictionary* dictionary = element.asDictionary();
               dictionary && !dictionary->empty()) {
      dictionaries.push_back(std::move(*dictionary));
      dictionary->clear();
    }
  };
  forEachElement(value, takeOut);
  while (!arrays.empty() || !dictionaries.empty()) {
    if (!arrays.empty()) {
      // Moved out before the pop, as takeOut pushes onto this same list. For [[[1]]], the first
      // round holds [[1]] and queues [1], so what dies at the end of the round is an array with
      // one empty array in it.
      Array next = std::move(arrays.back());
      arrays.pop_back();
      std::ranges::for_each(next, takeOut);
    } else {
      Dictionary next = std::move(dictionaries.back());
      dictionaries.pop_back();
      for (auto& entry : next) takeOut(entry.second);
    }
  }
}

// Scalars compare as themselves, so that no comparison of an element reaches further down.
[[gnu::noinline]] bool equalContainers(const Value& first, const Value& second) {
  std::vector<std::pair<const Value*, const Value*>> pending{{&first, &second}};
  while (!pending.empty()) {
    const auto [left, right] = pending.back();
    pending.pop_back();
    // Equal kinds make the unchecked dereferences of the right side below valid. Integer 1 and
    // double 1.0 already differ here.
    if (left->kind() != right->kind()) return false;
    if (const Array* array = left->asArray()) {
      const Array& others = *right->asArray();
      if (array->size() != others.size()) return false;
      for (std::size_t index = 0; index < array->size(); ++index)
        pending.emplace_back(&(*array)[index], &others[index]);
    } else if (const Dictionary* dictionary = left->asDictionary()) {
      const Dictionary& others = *right->asDictionary();
      if (dictionary->size() != others.size()) return false;
      // Both maps sort their keys alike, so equal dictionaries have the same key at each position
      // and one pass in step is enough.
      for (auto entry = dictionary->begin(), match = others.begin(); entry != dictionary->end();
           ++entry, ++match) {
        if (entry->first != match->first) return false;
        pending.emplace_back(&entry->second, &match->second);
      }
    } else if (!(*left == *right)) {
      return false;
    }
  }
  return true;
}

}  // namespace

const std::vector<std::uint8_t>& Bytes::vector() const {
  // Gives the returned reference something lasting to name when no bytes are held; it also makes a
  // default Bytes equal to one made from an empty vector.
  static const std::vector<std::uint8_t> none;
  return bytes_ ? *bytes_ : none;
}

bool Value::isNumber() const {
  switch (kind()) {
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Float:
    case Kind::Double:
      return true;
    default:
      return false;
  }
}

double Value::number() const {
  switch (kind()) {
    case Kind::Bool:
      return std::get<bool>(storage_) ? 1 : 0;
    case Kind::Integer:
      // Integers beyond 2^53 in magnitude may be rounded.
      return static_cast<double>(std::get<std::int64_t>(storage_));
    case Kind::Float:
      return std::get<float>(storage_);
    case Kind::Double:
      return std::get<double>(storage_);
    default:
      return 0;
  }
}

Value::Value(const Value& other) {
  if (isContainer(other)) {
    copyContainer(other);
  } else {
    storage_ = other.storage_;
  }
}

[[gnu::noinline]] void Value::copyContainer(const Value& from) {
  std::vector<std::pair<const Value*, Value*>> pending;
  // Copying [1, [2]] makes two null elements, fills in the 1 and queues [2]; the loop then shapes
  // that element and fills in the 2.
  takeShapeOf(from, pending);
  while (!pending.empty()) {
    const auto [element, into] = pending.back();
    pending.pop_back();
    into->takeShapeOf(*element, pending);
  }
}

Value& Value::operator=(const Value& other) {
  // The copy is complete before the old contents are touched, so `other` may lie inside this
  // value, and a failed copy leaves it unchanged.
  if (this != &other) *this = Value(other);
  return *this;
}

// A container's old contents go last, so that `other` may be one of their elements.
Value& Value::operator=(Value&& other) noexcept {
  if (!isContainer(*this)) {
    storage_ = std::move(other.storage_);
  } else if (this != &other) {
    // Moving the container out keeps its elements at their addresses, so `other` stays valid if it
    // is one of them: with v = [[1], 2], moving v[0] into v gives [1]. The rest dies with `old` at
    // the end of the block.
    const Value old(std::move(*this));
    storage_ = std::move(other.storage_);
  }
  return *this;
}

// Containers whose elements hold no elements are dropped as they stand.
Value::~Value() {
  // [1, []] goes without the lists, while [[1]] needs them.
  if (holdsNestedElements(*this)) dropNestedElements(*this);
}

void Value::takeShapeOf(const Value& from, std::vector<std::pair<const Value*, Value*>>& pending) {
  // Scalars are copied at once; only containers wait their turn.
  const auto fill = [&](const Value& element, Value& copy) {
    if (isContainer(element)) {
      pending.emplace_back(&element, &copy);
    } else {
      copy.storage_ = element.storage_;
    }
  };
  if (const Array* array = from.asArray()) {
    // Made at full size at once, because `pending` keeps addresses of these elements and later
    // growth would move them.
    Array& copy = storage_.emplace<Array>(array->size());
    for (std::size_t index = 0; index < array->size(); ++index) fill((*array)[index], copy[index]);
  } else if (const Dictionary* dictionary = from.asDictionary()) {
    Dictionary& copy = storage_.emplace<Dictionary>();
    // Source keys come in order, so the hint at the end spares a search for each; map nodes also
    // stay put while more are added.
    for (const auto& [key, element] : *dictionary)
      fill(element, copy.emplace_hint(copy.end(), key, Value())->second);
  } else {
    storage_ = from.storage_;
  }
}

bool Value::operator==(const Value& other) const {
  // A scalar against a container ends here too, as the variants hold different alternatives.
  if (!isContainer(*this)) return storage_ == other.storage_;
  return equalContainers(*this, other);
}

const Value* Value::find(std::string_view key) const {
  const Dictionary* dictionary = asDictionary();
  if (!dictionary) return nullptr;
  const auto entry = dictionary->find(key);
  // Points into the dictionary itself, so the result lasts only as long as that entry.
  return entry == dictionary->end() ? nullptr : &entry->second;
}

}  // namespace webshell::host
