#include "vel/validation/script/hook_script.h"

#include <cmath>
#include <exception>
#include <lua.hpp>
#include <new>
#include <string_view>

#include "jnx/utilities/io.h"

namespace tavex::vel::validation {
namespace {

using jnx::utilities::Io;

constexpr int kStackSlots = 100;

// A field as a hook sees it, encoded before Lua is entered.
struct HookArgument {
  std::string label;
  std::string value;
  float confidence;
};

void pushFields(lua_State* lua, std::span<const HookArgument> fields) {
  lua_createtable(lua, static_cast<int>(fields.size()), 1);
  for (int key = 0; const HookArgument& field : fields) {
    lua_createtable(lua, 0, 3);
    lua_pushlstring(lua, field.label.data(), field.label.size());
    lua_setfield(lua, -2, "label");
    lua_pushlstring(lua, field.value.data(), field.value.size());
    lua_setfield(lua, -2, "value");
    lua_pushnumber(lua, field.confidence);
    lua_setfield(lua, -2, "confidence");
    lua_rawseti(lua, -2, key++);
  }
}

// These three read `key` of the table at `entry` and leave its value on the stack.

std::optional<size_t> readIndex(lua_State* lua, int entry, const char* key, size_t fieldCount) {
  lua_getfield(lua, entry, key);
  if (!lua_isnumber(lua, -1)) return std::nullopt;
  const double index = std::trunc(lua_tonumber(lua, -1));
  if (!(index >= 0 && index < static_cast<double>(fieldCount))) return std::nullopt;
  return static_cast<size_t>(index);
}

std::optional<std::string_view> readText(lua_State* lua, int entry, const char* key) {
  lua_getfield(lua, entry, key);
  size_t length = 0;
  const char* text = lua_tolstring(lua, -1, &length);
  if (!text) return std::nullopt;
  return std::string_view(text, length);
}

std::optional<float> readNumber(lua_State* lua, int entry, const char* key) {
  lua_getfield(lua, entry, key);
  if (lua_isnil(lua, -1)) return std::nullopt;
  return static_cast<float>(lua_tonumber(lua, -1));
}

// Walks the hook's result, which is on top of the stack.
void readUpdates(lua_State* lua, size_t fieldCount, std::vector<FieldUpdate>& updates) {
  const int result = lua_gettop(lua);
  const int key = result + 1;
  const int entry = result + 2;
  if (!lua_istable(lua, result)) return;

  for (lua_pushnil(lua); lua_next(lua, result) && lua_istable(lua, entry); lua_settop(lua, key)) {
    const auto index = readIndex(lua, entry, "index", fieldCount);
    if (!index) continue;
    const auto label = readText(lua, entry, "label");
    const auto value = readText(lua, entry, "value");
    if (!label || !value) return;
    const auto confidence = readNumber(lua, entry, "confidence");
    updates.push_back({*index, std::string(*label), std::string(*value), confidence});
  }
}

}  // namespace

template <typename Body>
void HookScript::protect(Body body) {
  struct Call {
    Body& body;
    std::exception_ptr exception;  // Carried around Lua's C frames instead of through them.
  } call{body, nullptr};

  const lua_CFunction enter = [](lua_State* lua) {
    auto& pending = *static_cast<Call*>(lua_touserdata(lua, 1));
    luaL_checkstack(lua, kStackSlots, nullptr);
    try {
      pending.body(lua);
    } catch (const std::exception&) {
      pending.exception = std::current_exception();
    }
    return 0;
  };

  lua_State* lua = state_.get();
  lua_pushcfunction(lua, enter);
  lua_pushlightuserdata(lua, &call);
  if (lua_pcall(lua, 1, 0, 0) != LUA_OK) {
    errors_.emplace_back(lua_type(lua, -1) == LUA_TSTRING ? lua_tostring(lua, -1)
                                                          : "(error object is not a string)");
  }
  lua_settop(lua, 0);
  if (call.exception) std::rethrow_exception(call.exception);
}

HookScript::HookScript(const std::string& path) : state_(luaL_newstate(), lua_close) {
  if (!state_) throw std::bad_alloc();
  protect([&](lua_State* lua) {
    luaL_openlibs(lua);
    if (luaL_loadfile(lua, path.c_str()) != LUA_OK) lua_error(lua);
    lua_call(lua, 0, 0);
  });
}

std::vector<FieldUpdate> HookScript::call(const std::string& name,
                                          std::span<const document::Field> fields) {
  std::vector<HookArgument> arguments;
  std::vector<FieldUpdate> updates;
  protect([&](lua_State* lua) {
    lua_getglobal(lua, name.c_str());
    if (lua_isnil(lua, -1)) return;
    for (const document::Field& field : fields) {
      arguments.push_back(
          {Io::toUTF8(field.getLabel()), Io::toUTF8(field.getValue()), field.getConfidence()});
    }
    pushFields(lua, arguments);
    lua_call(lua, 1, 1);
    readUpdates(lua, fields.size(), updates);
  });
  return updates;
}

}  // namespace tavex::vel::validation
