// The steps of the modules that do more than time themselves, in the order of the pipeline.

#pragma once

#include "engine/modules/framework/module_context.h"

namespace eqpx {

Status CSkwDet_ProcessProc(const ModuleContext& context);       // Finds the page.
Status CHoleDet_ProcessProc(const ModuleContext& context);      // Finds punch holes,
Status CHoleFil_ProcessProc(const ModuleContext& context);      // and fills them.
Status CBlkPage_ProcessProc(const ModuleContext& context);      // Tells whether the page is blank,
Status CColrDet_ProcessProc(const ModuleContext& context);      // and whether it has colour.
Status CSkwCorr_ProcessProc(const ModuleContext& context);      // Straightens and crops it.
Status CColrDrp_ProcessProc(const ModuleContext& context);      // Drops colours out.
Status CAOrient_ProcessProc(const ModuleContext& context);      // Finds which way is up.
Status CBinarize_ProcessProc(const ModuleContext& context);     // Makes the 1-bit and index images.
Status CRotate_ProcessProc(const ModuleContext& context);       // Turns the page upright.
Status CBrdCrop_ProcessProc(const ModuleContext& context);      // Cuts its border off.
Status CDespeck_ProcessProc(const ModuleContext& context);      // Removes specks.
Status CFindLines_ProcessProc(const ModuleContext& context);    // Finds graphic lines,
Status CFindText_ProcessProc(const ModuleContext& context);     // text lines,
Status CDetectMpHp_ProcessProc(const ModuleContext& context);   // hand print,
Status CZoneExtract_ProcessProc(const ModuleContext& context);  // and the fields of a document.
Status CRecText_ProcessProc(const ModuleContext& context);      // Reads the text.
Status CBleach_ProcessProc(const ModuleContext& context);       // Evens the background.
Status CSharpen_ProcessProc(const ModuleContext& context);      // Sharpens the page.
Status CFinalImg_ProcessProc(const ModuleContext& context);     // Brings it to its final size.

}  // namespace eqpx
