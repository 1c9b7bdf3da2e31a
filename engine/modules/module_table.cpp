#include "engine/modules/module_table.h"

#include "engine/modules/module_steps.h"

namespace eqpx {
namespace {

constexpr Module kModules[] = {
    {.label = "CDumpImg.vzr", .starts_image = true},
    {"CDPICorr.vzr"},
    {"CHealth.vzr"},
    {"CColorCorr.vzr"},
    {"CBarcode.vzr"},
    {"CSBkgDet.vzr"},
    {"CSBkgFil.vzr"},
    {"CDetectColorObjects.vzr"},
    {"CHalfTone.vzr"},
    {"CColorAdj.vzr"},
    {"CMergeFB.vzr"},
};

}  // namespace

std::span<const Module> pipeline_modules() { return kModules; }

}  // namespace eqpx
