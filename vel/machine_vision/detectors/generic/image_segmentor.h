// Turns a colour frame into a small two-level image in which a document stands out.
//
// The edge methods mark where the colour changes, and so follow a document under uneven light. The
// others split the pixels in two by colour, and so ignore the texture of the desk; which of the two
// comes out white is not defined.
#pragma once

#include <opencv2/core/mat.hpp>
#include <string>
#include <string_view>

#include "vel/configuration/configuration.h"

namespace tavex::vel::machine_vision {

struct ImageSegmentorConfig {
  // The edges of all three channels.
  static constexpr std::wstring_view EDGE_TYPE_COLOR = L"ColorEdge";
  // A split along the principal axis of the colours, in one of five colour spaces.
  static constexpr std::wstring_view EDGE_TYPE_MAIN_COMPONENT = L"MainComponent";
  static constexpr std::wstring_view EDGE_TYPE_MAIN_COMPONENTHLS = L"MainComponentHLS";
  static constexpr std::wstring_view EDGE_TYPE_MAIN_COMPONENTHSV = L"MainComponentHSV";
  static constexpr std::wstring_view EDGE_TYPE_MAIN_COMPONENTLuv = L"MainComponentLuv";
  static constexpr std::wstring_view EDGE_TYPE_MAIN_COMPONENTLab = L"MainComponentLab";
  // A split of the channel that varies most, and the edges of that channel.
  static constexpr std::wstring_view EDGE_TYPE_MAX_COLOR_VAR = L"MaxColorVariation";
  static constexpr std::wstring_view EDGE_TYPE_MAX_COLOR_VAR_EDGE = L"MaxColorVariationEdge";

  // Every key is required. Throws std::runtime_error for an edge type other than the above.
  void initialize(const configuration::Configuration& configuration, const std::wstring& prefix);

  std::wstring EdgeType;
  float ScaleFactor = 0;      // From the frame to the result.
  int SmoothingSize = 0;      // The side of the Gaussian kernel before edges are taken; odd.
  int FilterSize = 0;         // The Sobel aperture: 1, 3, 5 or 7.
  int EdgeLowThreshold = 0;   // Edges above this are always kept; the strongest edge is 255.
  int EdgeHighThreshold = 0;  // The value of set pixels.
  int ContrastThreshold = 0;  // The edge methods give up unless some edge is this strong.
};

// Keeps nothing from one frame to the next.
class ImageSegmentor {
 public:
  void initialize(const configuration::Configuration& configuration, const std::wstring& prefix) {
    m_config.initialize(configuration, prefix);
  }

  const ImageSegmentorConfig& Config() const { return m_config; }

  // Takes an 8-bit BGR or BGRA frame. The result has one 8-bit channel, or is empty when the frame
  // has too little contrast. Settings that OpenCV refuses throw its exception; a frame that the
  // scale factor reduces to no pixels throws std::runtime_error.
  cv::Mat process(const cv::Mat& frame) const;

 private:
  ImageSegmentorConfig m_config;
};

}  // namespace tavex::vel::machine_vision
