// Detectors with fixed results, registered in the factory under names of their own, for the tests
// of what runs detectors by name.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "vel/xqpx/detection/detector_factory.h"

namespace tavex::vel::xqpx::detection::testing {

// What a fake of one name reports, and what it saw.
struct FakeBehaviour {
  Document document;
  bool throws = false;
  // How many fakes must be running at once before any of them finishes: the workers of a pool.
  int together = 1;
  int calls = 0;
  std::set<std::thread::id> threads;
  std::vector<int> widths;  // of the images it was given, in order
};

class Fakes {
 public:
  static Fakes& instance() {
    static Fakes fakes;
    return fakes;
  }

  // Registers `name` with this result and forgets what an earlier fake of that name saw.
  void add(const std::wstring& name, Document document, bool throws = false, int together = 1) {
    std::lock_guard lock(m_mutex);
    m_behaviours[name] = FakeBehaviour{std::move(document), throws, together};
    m_arrived = 0;
    DetectorFactory::getInstance().RegisterDetector(name, creatorOf(name));
  }

  FakeBehaviour seen(const std::wstring& name) {
    std::lock_guard lock(m_mutex);
    return m_behaviours.at(name);
  }

  // Waits, for a few seconds at most, until `together` fakes have come here.
  void meet(int together) {
    std::unique_lock lock(m_mutex);
    ++m_arrived;
    m_met.notify_all();
    m_met.wait_for(lock, std::chrono::seconds(5), [&] { return m_arrived >= together; });
  }

  // Runs under the lock, as detectors on several threads may report at once.
  template <class Action>
  void update(const std::wstring& name, Action action) {
    std::lock_guard lock(m_mutex);
    action(m_behaviours.at(name));
  }

 private:
  DetectorFactory::Create creatorOf(const std::wstring& name);

  std::mutex m_mutex;
  std::condition_variable m_met;
  int m_arrived = 0;
  std::map<std::wstring, FakeBehaviour> m_behaviours;
  std::vector<std::wstring> m_names;
};

class FakeDetector : public Detector {
 public:
  explicit FakeDetector(std::wstring name) : m_name(std::move(name)) {}

  void configure(const configuration::Configuration&, const std::wstring&) override {}
  void reset() override {}
  void process(const QpxImage& image) override {
    bool throws = false;
    int together = 1;
    Fakes::instance().update(m_name, [&](FakeBehaviour& behaviour) {
      ++behaviour.calls;
      behaviour.threads.insert(std::this_thread::get_id());
      behaviour.widths.push_back(image.width());
      throws = behaviour.throws;
      together = behaviour.together;
      m_document = behaviour.document;
    });
    Fakes::instance().meet(together);
    if (throws) throw std::runtime_error("fake failure");
  }
  QpxImage getProcessedImage() const override {
    QpxImage own(7, 7, 1);
    return own;
  }
  const std::wstring& getName() const override { return m_name; }
  const Document& getDocument() const override { return m_document; }

 private:
  std::wstring m_name;
  Document m_document;
};

// One creation function per registered name: the factory takes plain function pointers.
inline constexpr size_t kFakeSlots = 64;

inline std::vector<std::wstring>& fakeSlots() {
  static std::vector<std::wstring> slots;
  return slots;
}

template <size_t Slot>
Detector* createFake() {
  return new FakeDetector(fakeSlots().at(Slot));
}

inline DetectorFactory::Create Fakes::creatorOf(const std::wstring& name) {
  static constexpr auto kCreators = []<size_t... Slots>(std::index_sequence<Slots...>) {
    return std::array<DetectorFactory::Create, sizeof...(Slots)>{createFake<Slots>...};
  }
  (std::make_index_sequence<kFakeSlots>());
  auto& slots = fakeSlots();
  auto found = std::find(slots.begin(), slots.end(), name);
  if (found == slots.end()) {
    slots.push_back(name);
    found = slots.end() - 1;
  }
  const auto slot = static_cast<size_t>(found - slots.begin());
  if (slot >= kFakeSlots) throw std::length_error("too many fakes");
  return kCreators[slot];
}

// A found document of four corners.
inline Document foundDocument(const std::wstring& name, float confidence,
                              DocumentLandmark::LandmarkType landmark = DocumentLandmark::NOT_FOUND,
                              std::vector<cv::Point2f> corners = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
  return Document(name, DocumentBoundary(std::move(corners), std::vector<float>(4, confidence)),
                  DocumentLandmark(landmark, {}, {}), confidence);
}

}  // namespace tavex::vel::xqpx::detection::testing
