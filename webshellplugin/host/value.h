// The values that cross between the page and the plugin: what the host framework's bridge turns
// page data into and back. A dictionary's missing key is not its null value.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace webshell::host {

class Value;

using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value, std::less<>>;

// Immutable shared bytes, so that a result moves encoded images without copying them.
class Bytes {
 public:
  Bytes() = default;
  explicit Bytes(std::vector<std::uint8_t> bytes)
      : bytes_(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))) {}

  const std::uint8_t* data() const { return bytes_ ? bytes_->data() : nullptr; }
  std::size_t size() const { return bytes_ ? bytes_->size() : 0; }
  bool empty() const { return size() == 0; }
  const std::vector<std::uint8_t>& vector() const;
  bool operator==(const Bytes& other) const { return vector() == other.vector(); }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

enum class Kind { Null, Bool, Integer, Float, Double, String, Bytes, Array, Dictionary };

// A number keeps the width it was made with: the page sees 2.75 as a double and 2.75f as a float.
//
// A page may nest containers as deeply as it likes, so copying, comparing and dropping a value
// walk it with a work list of their own rather than recursing once a level.
class Value {
 public:
  Value() = default;
  Value(const Value& other);
  Value(Value&& other) noexcept = default;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value();

  Value(std::nullptr_t) {}
  Value(bool flag) : storage_(flag) {}
  Value(int number) : storage_(std::int64_t{number}) {}
  Value(std::int64_t number) : storage_(number) {}
  Value(float number) : storage_(number) {}
  Value(double number) : storage_(number) {}
  Value(const char* text) : storage_(std::string(text)) {}
  Value(std::string text) : storage_(std::move(text)) {}
  Value(std::string_view text) : storage_(std::string(text)) {}
  Value(Bytes bytes) : storage_(std::move(bytes)) {}
  Value(Array array) : storage_(std::move(array)) {}
  Value(Dictionary dictionary) : storage_(std::move(dictionary)) {}

  Kind kind() const { return static_cast<Kind>(storage_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isNumber() const;  // Booleans are numbers too, as the platform holds them.
  bool isString() const { return kind() == Kind::String; }
  bool isArray() const { return kind() == Kind::Array; }
  bool isDictionary() const { return kind() == Kind::Dictionary; }

  // Each of these answers nothing when the value is of another kind.
  const bool* asBool() const { return std::get_if<bool>(&storage_); }
  const std::int64_t* asInteger() const { return std::get_if<std::int64_t>(&storage_); }
  const std::string* asString() const { return std::get_if<std::string>(&storage_); }
  const Bytes* asBytes() const { return std::get_if<Bytes>(&storage_); }
  const Array* asArray() const { return std::get_if<Array>(&storage_); }
  const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&storage_); }
  std::string* asString() { return std::get_if<std::string>(&storage_); }
  Array* asArray() { return std::get_if<Array>(&storage_); }
  Dictionary* asDictionary() { return std::get_if<Dictionary>(&storage_); }

  // A number's value as a double; 0 for every other kind.
  double number() const;

  // The entry under `key` of a dictionary; nothing when the key is missing or this is no
  // dictionary. A key that holds null answers the null value.
  const Value* find(std::string_view key) const;

  bool operator==(const Value& other) const;

 private:
  using Storage = std::variant<std::monostate, bool, std::int64_t, float, double, std::string,
                               Bytes, Array, Dictionary>;

  // Copies a container's shape and elements with a work list in place of recursion.
  void copyContainer(const Value& from);
  // This value's own kind and scalar, or, for a container, its shape with null elements, each
  // queued beside the element of `from` that it is to hold.
  void takeShapeOf(const Value& from, std::vector<std::pair<const Value*, Value*>>& pending);

  Storage storage_;
};

}  // namespace webshell::host
