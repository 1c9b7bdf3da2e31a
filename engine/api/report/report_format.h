// The names by which a host chooses the form of the report.
#pragma once

#include <string_view>

namespace eqpx {

// The default, and the only one that is not plain text.
inline constexpr std::string_view kJsonReportFormat = "Metadata_EQPX_SDK_2.0_JSON_Format";

inline constexpr std::string_view kReportFormats[] = {
    "Metadata_QPX_Scanwell_1.0_Format",
    "Metadata_Fieldcap_1.1_Format",
    "Metadata_Scanwell_1.1_Format",
    "Metadata_Scanwell_1.2_Format",
    "Metadata_EQPX_for_QUBRA_1.0_Format",
    "Metadata_EQPX_SDK_2.0_Format",
    kJsonReportFormat,
};

// The optional sections of the JSON report that a call has asked for.
struct report_flags {
  bool graphic_lines = false;
  bool barcodes = false;
  bool machine_print = false;
  bool hand_print = false;
  bool micr = false;
  bool mrz = false;
};

}  // namespace eqpx
