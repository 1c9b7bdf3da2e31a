// Follows documents over live camera frames: runs the configured detector on each frame and counts
// for how many frames each of its results has stayed in place. For one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vel/machine_vision/detectors/document_detector_factory.h"

namespace tavex::vel::machine_vision {

// Neither this nor the tracker is copied: the tracker hands out the addresses of its entries.
struct DocumentTrackerConfig {
  DocumentTrackerConfig() = default;
  DocumentTrackerConfig(const DocumentTrackerConfig&) = delete;
  DocumentTrackerConfig& operator=(const DocumentTrackerConfig&) = delete;

  // Every key is required.
  void initialize(const Configuration& source, const std::wstring& prefix);

  Configuration configuration;  // A copy, from which the detector reads its own section.
  DetectorChoice detector;
  int FrameHistorySize = 0;     // Frames whose results are kept; at least 1.
  int MaxTrackedDocuments = 0;  // Further results of one frame are dropped.
};

class DocumentTracker {
 public:
  static constexpr std::wstring_view TRACKING_VERSION = L"2.0";

  // The results of one frame, followed by inactive entries up to MaxTrackedDocuments.
  using Row = std::vector<TrackedDocument>;

  DocumentTracker() = default;
  DocumentTracker(const DocumentTracker&) = delete;
  DocumentTracker& operator=(const DocumentTracker&) = delete;

  static std::wstring getVersion() { return std::wstring(TRACKING_VERSION); }

  // Reads the settings, resets and starts. Failures are std::runtime_error.
  void initialize(const Configuration& configuration, const std::wstring& prefix);
  // Stops: drops the detector and the history, and sets the switches to the detector's defaults.
  void reset();
  // Starts with the settings already read, unless it is running.
  void startup();

  // Handed to the detector with each frame.
  ReferenceFeatureConfig& switches() { return m_Switches; }

  // Takes an 8-bit BGRA frame. Does nothing unless started.
  void processFrame(const cv::Mat& frame);

  // The row of the latest frame; empty unless started. Its entries keep their addresses until the
  // next reset, and are overwritten FrameHistorySize frames later.
  const Row& Documents() const;

  // The positions in the history before and after the row that the next frame fills.
  int getPreviousFrame() const;
  int getNextFrame() const;

  // No result is ever filtered out.
  bool getIsTracked(const TrackedDocument&, int /*index*/) const { return true; }

  // The detector's working image. Throws std::runtime_error unless started.
  cv::Mat getProcessedImage() const;

 private:
  bool isStarted() const { return m_Detector != nullptr; }
  void addToHistory(const std::vector<DetectedDocument>& results);

  ReferenceFeatureConfig m_Switches;
  DocumentTrackerConfig m_Config;
  std::unique_ptr<DocumentDetector> m_Detector;
  int m_CurrentFrame = 0;
  std::vector<Row> m_History;
};

}  // namespace tavex::vel::machine_vision
