// The settings store behind the calls of the module adapters: bag numbers, the attribute that
// every value sits under, statuses instead of optionals, and the caller's own buffers.
//
// Statuses: 0 found or done, 2 not found (a normal outcome), negative on failure. A bag outside
// 0 to 4 is kCannotAppend (-16) everywhere. Getters answer 2 for a null store and for any attribute
// but kValueAttribute; setters refuse a null store with -16 and store nothing, with status 0, under
// another attribute.
#pragma once

#include <cstdint>

#include "engine/core/settings_store.h"

namespace eqpx {

// Compared exactly, case and all.
inline constexpr std::string_view kValueAttribute = "Attribute.Value";

int settings_get_double(const SettingsStore* store, int bag, const char* name,
                        const char* attribute, double* value);
// At most `capacity` - 1 characters and a terminating zero.
int settings_get_string(const SettingsStore* store, int bag, const char* name,
                        const char* attribute, char* text, int capacity);
// `*length` is the capacity on entry and the number of bytes copied on return.
int settings_get_buffer(const SettingsStore* store, int bag, const char* name,
                        const char* attribute, uint8_t* bytes, int* length);

int settings_set_double(SettingsStore* store, int bag, const char* name, const char* attribute,
                        double value);
int settings_set_string(SettingsStore* store, int bag, const char* name, const char* attribute,
                        const char* text);
int settings_set_buffer(SettingsStore* store, int bag, const char* name, const char* attribute,
                        const uint8_t* bytes, int length);

// The image entry of that name, falling back as the getters do. When there is none: 2, and an
// empty entry under the name in the bag asked for, which the caller fills.
int settings_find_image_entry(SettingsStore* store, int bag, const char* name,
                              const char* attribute, Image** entry);
// The same in one bag, without fallback and without a new entry.
int settings_find_image_in_bag(SettingsStore* store, int bag, const char* name, Image** entry);

// The side flag "front_current_bag.Bool" of a bag: 1 front, 0 back. A missing flag reads as 0.
int settings_set_current_side(SettingsStore* store, int bag, int value);
int settings_get_current_side(const SettingsStore* store, int bag, int* value);

// With `mode` 1, the results bag (3 or 4) or settings bag (1 or 2) of the side that the flag of
// `bag` names; with any other mode, those of the other side.
int settings_current_results_bag(const SettingsStore* store, int bag, int mode, int* result_bag);
int settings_current_settings_bag(const SettingsStore* store, int bag, int mode, int* settings_bag);

// Answers the bag it is given; the names are not used.
int settings_bag_select(int bag, const char* name, const char* attribute, int* result);

// Properties of an image entry by id: 10 width, 11 height, 14 stride, 15 and 16 horizontal and
// vertical dpi, 25 channels, 26 bits. Any other id gives 0 and kBadSetting (-24).
int image_info_get_dpi(ImageView entry, int id, int* status);

// The stride of a stored image: whole 4-byte words.
int stored_image_row_stride(int width, int bits, int channels);

}  // namespace eqpx
