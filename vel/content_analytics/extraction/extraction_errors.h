// The texts of the extraction engines' failures, raised as std::runtime_error exactly as here.
#pragma once

namespace tavex::vel::content_analytics::extraction::errors {

inline constexpr char kSectionName[] =
    "[04002] Section name characters must be alphanumeric or underscore.";
inline constexpr char kBadTrainer[] = "[04005] Bad trainer type.";
inline constexpr char kIdOutOfOrder[] = "[04010] Document ID is out of order";
inline constexpr char kFeatureLabelSize[] =
    "[04011] Internal error. Feature size is not equal to label size.";
inline constexpr char kDocumentCacheXml[] = "[04013] XML for document cache wrong";
inline constexpr char kMultiCopy[] =
    "[04027] Copy construction not supported for MultiExtractionEngine";
inline constexpr char kMultiAssignment[] =
    "[04028] Assignment not supported for MultiExtractionEngine";
inline constexpr char kEngineType[] = "[04029] Engine type not supported";
inline constexpr char kEngineNames[] =
    "[04030] MultiExtractionEngine: Configured engine names must be unique";
inline constexpr char kExplicitId[] =
    "[04032] Explicit document ID not supported for MultiExtractionEngine";
inline constexpr char kMultiDelete[] = "[04033] MultiEngine database delete error";
inline constexpr char kNotRel[] = "[04036] Extraction type must be RELExtractionEngine";
inline constexpr char kFeatureMatrix[] =
    "[04037] RELExtractionEngine::extract - invalid feature matrix size";
inline constexpr char kRuntimeOnly[] = "[04038] Runtime-only models cannot be trained";
inline constexpr char kSaveRuntime[] =
    "[04040] RELExtractionEngine - invalid call to saveRuntimeModelTo";
inline constexpr char kRelCacheSize[] =
    "[04041] REL cache size must be greater than zero to add training documents";
inline constexpr char kRelXml[] = "[04042] XML for REL engine wrong";
inline constexpr char kRelDelete[] = "[04043] REL database delete error";
inline constexpr char kNotMrz[] = "[04051] Extraction type must be MRZExtractionEngine";
inline constexpr char kNotNecc[] = "[04052] Extraction type must be NECCExtractionEngine";

}  // namespace tavex::vel::content_analytics::extraction::errors
