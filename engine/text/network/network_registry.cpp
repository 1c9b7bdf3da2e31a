/*
 * Holds three sets of networks built from named blobs and hands them to readers. Each set sits in
 * one Registry, which loads on first use, keeps its networks until it is freed and loads again if
 * asked after that. Loading and freeing share a mutex, but reading loaded networks takes no lock,
 * so readers must have finished before a registry is freed.
 */
#include "engine/text/network/network_registry.h"

#include <atomic>
#include <mutex>

#include "engine/text/network/built_in_blobs.h"

namespace eqpx {
namespace {

class Registry {
 public:
  Registry(std::span<const std::string_view> blob_names, uint32_t enabled_slots)
      : blob_names_(blob_names), enabled_slots_(enabled_slots) {}

  Status load() {
    if (loaded_) return Status::kOk;
    const std::lock_guard lock(mutex_);
    // Tested again under the lock, since another thread may have loaded the networks while this
    // one waited.
    if (loaded_) return Status::kOk;
    // Filled apart from the member, so that a blob that fails leaves the registry empty.
    Vector<char_network_type> networks(blob_names_.size());
    for (int slot = 0; slot < count_of(networks); ++slot) {
      const bool enabled = enabled_slots_ & slot_bit(slot);
      EQPX_TRY(load_char_network(built_in_blob(blob_names_[slot]), enabled, networks[slot]));
    }
    networks_ = std::move(networks);
    // Set last: a thread that sees true skips the lock and reads networks_ at once.
    loaded_ = true;
    return Status::kOk;
  }

  void free() {
    const std::lock_guard lock(mutex_);
    loaded_ = false;
    networks_ = Vector<char_network_type>();
  }

  NetworkRegistry networks() { return failed(load()) ? NetworkRegistry() : networks_; }

 private:
  std::span<const std::string_view> blob_names_;
  uint32_t enabled_slots_;
  std::mutex mutex_;
  std::atomic<bool> loaded_ = false;
  Vector<char_network_type> networks_;
};

struct Registries {
  Registry characters{kCharBlobNames, 0};
  // Only Chinese, Japanese and Korean have characters with many strokes.
  Registry orientation{kOrientationBlobNames, slot_bit(2) | slot_bit(3)};
  Registry print_kind{kPrintKindBlobNames, 0};
};

// Never destroyed: a host that exits without stopping the engine may already have freed its pool.
Registries& registries() {
  alignas(Registries) static std::byte storage[sizeof(Registries)];
  static Registries* const instance = new (storage) Registries;
  return *instance;
}

}  // namespace

Status load_char_networks() { return registries().characters.load(); }
Status load_orientation_networks() { return registries().orientation.load(); }
Status load_mphp_networks() { return registries().print_kind.load(); }

void free_char_networks() { registries().characters.free(); }
void free_orientation_networks() { registries().orientation.free(); }
void free_mphp_networks() { registries().print_kind.free(); }

NetworkRegistry char_networks() { return registries().characters.networks(); }
NetworkRegistry orientation_networks() { return registries().orientation.networks(); }
NetworkRegistry mphp_networks() { return registries().print_kind.networks(); }

}  // namespace eqpx
