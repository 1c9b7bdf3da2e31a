// The texts with which the linear SVM library refuses its input. All are std::runtime_error.
#pragma once

namespace tavex::vel::classification::svm::errors {

inline constexpr char kNegativeCosts[] = "[01001] The specified costs are negative.";
inline constexpr char kCostsPerClass[] =
    "[01002] The number of specified costs does not match the number of specified classes.";
inline constexpr char kEmptyData[] = "[01003] The specified data is empty.";
inline constexpr char kLabelCount[] =
    "[01005] The number of specified feature vectors does not match the number of specified "
    "class labels.";
inline constexpr char kEmptyModel[] = "[01009] The specified model is empty.";
inline constexpr char kInconsistentModel[] = "[01010] The specified model is inconsistent.";
inline constexpr char kNoPositives[] =
    "[01011] The specified data does not contain positive examples.";
inline constexpr char kNoNegatives[] =
    "[01012] The specified data does not contain negative examples.";
inline constexpr char kPresetAlphas[] = "[01015] This trainer cannot handle preset alphas.";
inline constexpr char kModelXml[] = "[01020] XML for model wrong.";
// A dense sample whose length is not the model's dimension.
inline constexpr char kLengthMismatch[] = "Model and features differ in length";

}  // namespace tavex::vel::classification::svm::errors
