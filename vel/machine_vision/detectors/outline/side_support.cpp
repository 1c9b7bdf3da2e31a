/*
 * Walks one line across the grid of edge cells and stores, for each position along it, how many
 * earlier positions touched an edge cell. The constructor does all the looking up; within() then
 * measures an outline by subtracting two stored totals, so its cost does not grow with the side's
 * length.
 */
#include "vel/machine_vision/detectors/outline/side_support.h"

#include <cmath>

namespace tavex::vel::machine_vision {

LineSupport::LineSupport(Side side, const ScannedSide& scanned, linear_side_type line, int step,
                         SupportRule rule)
    : m_side(side), m_step(step) {
  const cv::Mat& edges = scanned.edges;
  const auto isEdge = [&](cv::Point cell) {
    return cell.y < edges.rows && scanned.rows.columns(cell.y, edges.cols).contains(cell.x) &&
           edges.at<uint8_t>(cell) == kEdgeCell;
  };
  const int length = (is_vertical(side) ? edges.rows : edges.cols) - rule.unusedLastCells;
  // Only the offset is scaled: the slope is pixels over pixels and stays the same in cells.
  line.offset /= step;
  m_hitsBefore.assign(std::max(length, 0) + 1, 0);
  for (int position = 0; position < length; ++position) {
    const double exact = numeric::line_at(line, position);
    const int nearest = numeric::true_int(exact);
    bool hit = false;
    // A position counts once at most. With the line at 7.4, cells 7 and 8 can hit; at exactly 7,
    // cells 6 and 8 can only under countsOneCellAway.
    for (int cell = nearest - 1; cell <= nearest + 1 && !hit; ++cell) {
      const double distance = std::abs(cell - exact);
      hit = (rule.countsOneCellAway ? distance <= 1 : distance < 1) &&
            isEdge(numeric::point_at<cv::Point>(side, position, cell));
    }
    m_hitsBefore[position + 1] = m_hitsBefore[position] + hit;
  }
}

SideSupport LineSupport::within(const tetragon_type& outline) const {
  const auto [firstCorner, lastCorner] = side_ends(outline, m_side);
  const double from = along(m_side, firstCorner) / m_step;
  const double to = along(m_side, lastCorner) / m_step;
  const int first = std::max(numeric::truncate(from), 0);
  const int end = std::min(numeric::truncate(to), static_cast<int>(m_hitsBefore.size()) - 1);
  // A side shorter than a cell, or outside the walked stretch, has no support; this also keeps the
  // divisor below above zero. Hits 1, 0, 1, 1 give totals 0, 1, 1, 2, 3, so from 1 to 4 there are
  // 2 cells and a share of 2/3.
  if (to - from < 1 || end <= first) return {};
  const auto cells = static_cast<float>(m_hitsBefore[end] - m_hitsBefore[first]);
  return {cells, cells / static_cast<float>(end - first)};
}

}  // namespace tavex::vel::machine_vision
