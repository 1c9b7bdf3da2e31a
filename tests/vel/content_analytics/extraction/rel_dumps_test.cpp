/*
 * Checks the debug tables that the extraction engine writes for one form, by reading the files
 * back as text. A form goes through the feature extractor first, and its vectors and the document
 * itself are then handed to the engine together with a path prefix. The summary goes to standard
 * output, so the test captures it around each call.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/temp_folder.h"
#include "tests/vel/content_analytics/extraction/rel_forms.h"
#include "vel/content_analytics/extraction/rel/rel_extraction_engine.h"

namespace {

using namespace extraction_test;
using tavex::vel::content_analytics::extraction::RELExtractionEngine;
using tavex::vel::feature_extraction::RELFeatureExtractor;

std::string contents(const std::string& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

TEST(RELDumps, WritesTheFourTablesAndMarksCommas) {
  test_support::TempFolder folder;
  Document document = relForm(3, false);
  // A comma inside a token would split a CSV cell, and the dump shows COMMA for it instead.
  document.getElements()[0].setToken(L"1,000");
  auto vectors = RELFeatureExtractor().extract(document);
  RELExtractionEngine engine;
  testing::internal::CaptureStdout();
  engine.writeDebug(vectors, document, folder.path() + "/d");
  EXPECT_NE(testing::internal::GetCapturedStdout().find("zero columns out of 6409"),
            std::string::npos);
  const std::string matrix = contents(folder.path() + "/d\\dbg.Matrix.csv");
  EXPECT_EQ(matrix.rfind("Element,COMMA,L01,", 0), 0u);
  // Every row shares all of its unit cells with itself.
  EXPECT_NE(matrix.find("\nCOMMA ("), std::string::npos);
  std::istringstream rows(matrix);
  std::string header, first;
  std::getline(rows, header);
  std::getline(rows, first);
  // Skips the row label up to its closing bracket; the next cell is the first word against itself,
  // hence 100.
  EXPECT_EQ(first.substr(first.find(')') + 1, 4), ",100");
  EXPECT_FALSE(contents(folder.path() + "/d\\dbg.Cols.csv").empty());
  EXPECT_FALSE(contents(folder.path() + "/d\\dbg.Rows.csv").empty());
  EXPECT_NE(contents(folder.path() + "/d\\dbg.Tgt.csv").find("COMMA"), std::string::npos);

  // Without vectors the call prints no summary at all.
  std::vector<tavex::vel::feature_extraction::FeatureVector> none;
  testing::internal::CaptureStdout();
  engine.writeDebug(none, document, folder.path() + "/e");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
