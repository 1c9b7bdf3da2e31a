/*
 * Runs one processing call and makes its JSON report searchable. process() hands the operation
 * string and the images to the engine and keeps the report as raw text. Building a Report parses
 * that text and flattens the tree into a map from slash-joined paths to values. corners() and
 * of_lines() compose such paths, so a missing member throws.
 */
#include "tests/host/support/processing.h"

#include <boost/property_tree/json_parser.hpp>
#include <sstream>

namespace test_support {
namespace {

void flatten(const boost::property_tree::ptree& node, const std::string& path,
             std::map<std::string, std::string>& values) {
  values[path] = node.data();
  for (int index = 0; const auto& [name, child] : node) {
    // Array elements have empty names in a property tree, so their position becomes the step: the
    // label of the second line ends up under "Lines/1/Label".
    const std::string step = name.empty() ? std::to_string(index++) : name;
    flatten(child, path.empty() ? step : path + "/" + step, values);
  }
}

}  // namespace

std::string setting(const std::string& assignment) {
  return "_LoadInlineSetting_[" + assignment + "]";
}

Report::Report(const std::string& json) {
  std::istringstream stream(json);
  boost::property_tree::ptree root;
  read_json(stream, root);
  flatten(root, "", values_);
}

const std::string& Report::text(const std::string& path) const {
  if (!has(path)) throw std::runtime_error("the report has no " + path);
  return values_.at(path);
}

Corners Report::corners(const std::string& path) const {
  Corners corners;
  for (int i = 0; const std::string name : {"/TL", "/TR", "/BL", "/BR"}) {
    corners[i++] = cv::Point2d(number(path + name + "x"), number(path + name + "y"));
  }
  return corners;
}

std::vector<std::string> Report::of_lines(const std::string& member) const {
  std::vector<std::string> values;
  for (int i = 0; i < number("Front Side/Text Lines/Num"); ++i) {
    values.push_back(text("Front Side/Text Lines/Lines/" + std::to_string(i) + "/" + member));
  }
  return values;
}

Processed process(const std::string& operations, const HostImage& front, const HostImage* back) {
  // Sliced copies give the call records it may write to, while the HostImage keeps ownership: they
  // have no destructor that would release the pixels a second time.
  eqpx_image_type front_input = front;
  eqpx_image_type back_input = back ? *back : front;
  std::vector<char> report(2 << 20);
  Processed result;
  result.status = EQPX_ProcessPageEx(
      operations.c_str(), report.data(), static_cast<int>(report.size()), &front_input,
      &result.front, &result.index, back ? &back_input : nullptr, back ? &result.back : nullptr,
      nullptr,
      [](int percent, void* log) { static_cast<std::vector<int>*>(log)->push_back(percent); },
      &result.progress, nullptr);
  result.text = report.data();
  return result;
}

double corner_error(const Corners& found, const Corners& truth) {
  double worst = 0;
  for (size_t i = 0; i < found.size(); ++i) worst = std::max(worst, cv::norm(found[i] - truth[i]));
  return worst;
}

}  // namespace test_support
