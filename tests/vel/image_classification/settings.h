// Configuration texts of the image classifier.
#pragma once

#include <string>

namespace tavex::jnx::image_classification::native {

// The required keys, and `extra` parameters inside the section.
inline std::wstring classifierSettings(int orientations, int width, int height,
                                       const std::wstring& extra = L"") {
  // The texts are joined without escaping, so extra has to be well-formed Parm elements. The
  // numbers are not checked either, which lets a test pass an orientation setting that the
  // classifier does not support. The costs and the number of saved examples are the same for all
  // callers.
  return L"<C><Section name=\"Qpx\"><Section name=\"ImageClassification\">"
         L"<Parm name=\"OrientationDetection\" type=\"int\" value=\"" +
         std::to_wstring(orientations) + L"\"/><Parm name=\"ReducedWidth\" type=\"int\" value=\"" +
         std::to_wstring(width) + L"\"/><Parm name=\"ReducedHeight\" type=\"int\" value=\"" +
         std::to_wstring(height) +
         L"\"/><Parm name=\"PositiveCost\" type=\"float\" value=\"10\"/>"
         L"<Parm name=\"NegativeCost\" type=\"float\" value=\"10\"/>"
         L"<Parm name=\"NumberOfSavedExamples\" type=\"int\" value=\"100\"/>" +
         extra + L"</Section></Section></C>";
}

// Class X: weight 1 on the grey level of the first cell of a 2 x 2 grid, threshold 0.25.
inline std::wstring quarterModel(const std::wstring& vector = L"fv[12,1]( 2:@@@@H@CO)") {
  // The vector is the only part that varies. Its declared length must equal what the extractor
  // yields for the page: 2 * 2 * 3 = 12 for colour, or 4 for one-bit pages. With weight 1 and
  // threshold 0.25, a first cell with grey level 1 scores 0.75.
  return L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Model name=\"model\">\n"
         L"<nameCategoryMapSize value=\"1\"/>\n<NameCategoryMap>\n<Map Key=\"X\" Value=\"0\"/>\n"
         L"</NameCategoryMap>\n<MultiModel name=\"m\" n=\"1\">\n<BinaryModel name=\"\">\n"
         L"<Calibration a=\"0\" b=\"0\"/>\n<Costs positive=\"1\" negative=\"1\"/>\n"
         L"<Examples positive=\"0\" negative=\"0\"/>\n<Priors positive=\"0.5\" negative=\"0.5\"/>\n"
         L"<OriginalCosts positive=\"1\" negative=\"1\"/>\n<Kernel type=\"linear\">\n</Kernel>\n"
         L"<Threshold value=\"0.25\"/>\n<SupportVectors>\n<SupportVector alpha=\"1\">\n" +
         vector +
         L"\n</SupportVector>\n</SupportVectors>\n</BinaryModel>\n</MultiModel>\n</Model>\n";
}

}  // namespace tavex::jnx::image_classification::native
