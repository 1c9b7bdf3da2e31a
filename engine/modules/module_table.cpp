#include "engine/modules/module_table.h"

#include "engine/core/side_intersection.h"
#include "engine/modules/module_steps.h"

namespace eqpx {
namespace {

constexpr Module kModules[] = {
    {.label = "CDumpImg.vzr", .starts_image = true},
    {"CDPICorr.vzr"},
    {"CHealth.vzr"},
    {"CColorCorr.vzr"},
    {kPageDetectionLabel, CSkwDet_ProcessProc},
    {"CHoleDet.vzr", CHoleDet_ProcessProc},
    {"CHoleFil.vzr", CHoleFil_ProcessProc},
    {"CBlkPage.vzr", CBlkPage_ProcessProc},
    {.label = "CColrDet.vzr", .step = CColrDet_ProcessProc, .progress_steps = 2},
    {"CBarcode.vzr"},
    {"CSkwCorr.vzr", CSkwCorr_ProcessProc},
    {"CSBkgDet.vzr"},
    {"CColrDrp.vzr", CColrDrp_ProcessProc},
    {"CAOrient.vzr", CAOrient_ProcessProc},
    {"CBinarize.vzr", CBinarize_ProcessProc},
    {"CSBkgFil.vzr"},
    {"CRotate.vzr", CRotate_ProcessProc},
    {"CBrdCrop.vzr", CBrdCrop_ProcessProc},
    {.label = "CDespeck.vzr", .step = CDespeck_ProcessProc, .progress_steps = 2},
    {"CFindLines.vzr", CFindLines_ProcessProc},
    {"CFindText.vzr", CFindText_ProcessProc},
    {"CDetectColorObjects.vzr"},
    {"CHalfTone.vzr"},
    {"CDetectMpHp.vzr", CDetectMpHp_ProcessProc},
    {"CZoneExtract.vzr", CZoneExtract_ProcessProc},
    {"CRecText.vzr", CRecText_ProcessProc},
    {"CColorAdj.vzr"},
    {"CBleach.vzr", CBleach_ProcessProc},
    {"CSharpen.vzr", CSharpen_ProcessProc},
    {.label = "CFinalImg.vzr", .step = CFinalImg_ProcessProc, .is_bypassed = legacy_scaling_mode},
    {"CMergeFB.vzr"},
};

}  // namespace

std::span<const Module> pipeline_modules() { return kModules; }

}  // namespace eqpx
