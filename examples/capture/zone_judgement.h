// Judges a machine-readable zone that the engine read: whether it is whole and its check digits
// hold as read, and, if not, why, in the words that both hosts refuse it with.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/api/eqpx.h"

namespace capture {

// Reads the zone of `image` into a cleared `info` as read: with the engine's rules of its layout,
// but without the repair of fields whose check digits fail, whose changes no check digit can
// vouch for. The rules of the French card repair its fields all the same, and leave no mark of the
// characters that they changed. Returns the engine's status.
int read_zone(const eqpx_image_type& image, mrz_info_type& info);

// The same with that repair, as the main library's extractor has the engine read a zone.
int read_repaired_zone(const eqpx_image_type& image, mrz_info_type& info);

// The zone's lines, the document's top line first.
std::vector<std::string> zone_lines(const mrz_info_type& info);

// Why the zone is not to be printed, with its lines quoted, as "only part of a machine-readable
// zone read: LINES (REASON)"; empty for a whole zone whose check digits, dates, codes of states and
// sex hold.
std::string refusal_of(const mrz_info_type& info);

// The same for a host that prints `printed`, lines that the main library's extractor took from
// the same picture: judged as `info` reads them where they are its lines. Where they are those
// lines or `repaired`, the lines of the same reading as the engine repaired them, with an O that
// the main library read as 0, they are refused in the words of `info` if it is refused; otherwise
// they are refused, quoted, as read again.
std::string refusal_of(const mrz_info_type& info, std::span<const std::string> printed,
                       std::span<const std::string> repaired = {});

// Reads the zone of `image` as read, and as repaired where `printed` are not its lines, and sets
// `refusal` to why `printed`, the lines that the main library's extractor read from `image`, are
// not to be printed; empty for lines to print. Returns the engine's status, 0 when it read.
int judge_printed(const eqpx_image_type& image, std::span<const std::string> printed,
                  std::string& refusal);

}  // namespace capture
