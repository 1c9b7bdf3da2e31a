// The main library's doors: XML, dictionary and similarity files, machine-readable zones and
// addresses.
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "jnx/utilities/io.h"
#include "tests/fuzz/door.h"
#include "tests/support/documents.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_archive.h"
#include "tests/vel/database/similarity_files.h"
#include "vel/classification/svm/compact_multi_model_serializer.h"
#include "vel/classification/svm/model_serializers.h"
#include "vel/classification/svm/xml_parsing.h"
#include "vel/configuration/configuration.h"
#include "vel/content_analytics/extraction/rel/rel_extraction_engine.h"
#include "vel/database/fuzzy_match/database_map.h"
#include "vel/database/fuzzy_match/fast_serializer.h"
#include "vel/document/storage/serializer.h"
#include "vel/image_classification/model_serializer.h"
#include "vel/image_matching/model_serializer.h"
#include "vel/validation/address/address_validation_engine.h"
#include "vel/validation/mrz/mrz_validation_engine.h"
#include "vel/validation/mrz/quick/layouts.h"

namespace test_support {
namespace {

using namespace tavex::vel;
using database::fuzzy_match::Fast;
using database::fuzzy_match::FastSerializer;
using tavex::jnx::utilities::Io;

// Feeds arbitrary bytes to the library's readers and validators, one door for each format. A
// reader parses its input and, for several formats, goes on to use the result, so that damage
// which parsing let through is met as well. Readers refuse by throwing; the two wrappers turn the
// expected exceptions into false and let others through. Seeds are valid inputs, often written by
// the library's own serializers. The folder is shared by the doors that need real files, which
// keep apart by using different file names.
const TempFolder folder;

// The library refuses by these exceptions alone.

auto refusing(void (*enter)(const std::string&)) {
  // Captures by value, because the returned lambda outlives the parameter it calls.
  return [=](const std::string& bytes) {
    try {
      enter(bytes);
      return true;
    } catch (const std::runtime_error&) {
      return false;
    } catch (const database::hashdb::hashdb_exception&) {
      return false;
    }
  };
}

void read_configuration(const std::string& xml) {
  configuration::Configuration configuration;
  configuration.loadFromString(Io::fromUTF8(xml));
  // In the seed, D has no value of its own and inherits from A.B, so this lookup has to follow the
  // link. The results of the reads here are dropped.
  configuration.getWStringValue(L"A.D");
  // Puts three floats where the seed's list has one, then reads them back as integers, so the list
  // is both resized and converted before the tree is saved.
  configuration.setFloatValues(L"A.L", {1, 2, 3});
  configuration.getIntValues(L"A.L");
  configuration.saveToString();
}

Inputs configuration_seeds() {
  return {R"(<?xml version="1.0"?><!--c--><C><Section name="A"><Parm name="B" type="string">&#233;
</Parm><Parm name="D" inherit="A.B"/><List name="L"><Parm type="float" value="1"/></List></Section>
</C>)"};
}

void read_interchange(const std::string& xml) {
  std::stringstream stream(xml), out;
  // The document goes straight from the reader to the writer, so whatever the reader accepted must
  // also be writable. The output is dropped.
  document::Serializer::serialize(document::Serializer::deserialize(stream), true, out);
}

Inputs interchange_seeds() {
  return {R"(<Document npages="1" version="2" encrypted="false">
<Pages><Pag id="0" wd="800" ht="600"><Img vs="1" im="a&amp;b.png"/></Pag></Pages>
<Metadata><Met nm="key">é</Met></Metadata>
<Elements><Elm id="0" pg="0" rt="[10,20-110,40]">a</Elm><Elm id="1" pg="0" rt="[9,50-90,70]">b</Elm>
</Elements><Fields><Fld id="0" pg="0" rt="[10,20-110,40]" lb="A" cf="@@@@@@CO">x</Fld></Fields>
<Tables><Tbl nm="T" rs="1" cs="2"><Row><Col fi="0"/><Empt/></Row></Tbl></Tables></Document>)"};
}

void look_up(const Fast& words) {
  // The word is not in kWordList: it is one letter away from "bar" and two from "car", so an exact
  // hit cannot answer the queries.
  words.match("bat", 2, 10);
  words.search("bat", 2, 10);
}

void read_dictionary(const std::string& bytes) {
  std::istringstream in(bytes);
  Fast words;
  FastSerializer::deserialize(in, words);
  // Querying after loading makes the search walk the structure that the input described.
  look_up(words);
}

constexpr char kWordList[] = "bar\nbars\ncar\ncars\n";

Inputs dictionary_seeds() {
  std::stringstream list(kWordList), file;
  Fast words;
  words.load(list);
  // The seed is the serialized form of the loaded list, so it follows the format when the
  // serializer changes.
  FastSerializer::serialize(file, words);
  return {file.str()};
}

void read_archive(const std::string& bytes) {
  database::fuzzy_match::DatabaseMap dictionaries;
  dictionaries.initialize(L"engine", "words", folder.write("words.zip", bytes));
  for (const char* name : {"CA", "US"}) {
    // An input need not hold both dictionaries, and a null result means there is nothing to
    // search.
    if (const Fast* words = dictionaries.getDb(name)) look_up(*words);
  }
}

Inputs archive_seeds() {
  // The entries cover two forms of dictionary, a plain word list and a serialized one. Their base
  // names are the ones read_archive asks for.
  write_zip(folder.file("seed.zip"), {{"d/CA.txt", kWordList}, {"d/US.fdf", dictionary_seeds()[0]}},
            6);
  std::ostringstream bytes;
  bytes << std::ifstream(folder.file("seed.zip"), std::ios::binary).rdbuf();
  return {bytes.str()};
}

// Words of one length, so that the database is two files: they are given one after the other.
constexpr std::string_view kFileBreak = "<index>";

void read_similarity(const std::string& bytes) {
  // Without a marker the whole input becomes the main file and the index is empty: for 5 bytes
  // split is 5, and 5 + 7 is cut back to 5.
  const size_t split = std::min(bytes.find(kFileBreak), bytes.size());
  // The index must be on disk before LoadDB runs; the main file is written while LoadDB's argument
  // is evaluated.
  folder.write("db.8.cdb", bytes.substr(std::min(split + kFileBreak.size(), bytes.size())));
  database::similarity::SimMatch words;
  // LoadDB reports failure by its return value, so it is turned into an exception that refusing
  // counts as a refusal.
  if (!words.LoadDB(folder.write("db", bytes.substr(0, split))))
    throw std::runtime_error("refused");
  // The query is as long as the seed's words and one letter away from "london". Each measure from
  // 0 to 4 runs on the same loaded database.
  for (int measure = 0; measure <= 4; ++measure) words.Retrieve(measure, 0.5, "londom");
}

Inputs similarity_seeds() {
  const auto files = database::similarity::databaseOf({"lisbon", "london"});
  return {files.master + std::string(kFileBreak) + files.indexes.at("db.8.cdb")};
}

// A line of text for each line field, whatever their lengths, under layouts of every shape.
void validate_zone(const std::string& text) {
  namespace quick = tavex::jnx::quick_extractor;
  static const configuration::Configuration kLayouts[] = {
      quick::layouts::td1().build(), quick::layouts::td3().build(),
      quick::layouts::frenchIdCard().build(), quick::layouts::dutchLicence().build()};
  for (const configuration::Configuration& layout : kLayouts) {
    // A new document and engine for each layout keep one validation's results out of the next.
    document::Document document;
    document.addPage(0, 1, 1);
    std::istringstream lines(text);
    // The field count is tested before a line is read, so at most three lines are taken. The count
    // also numbers the label: it is read before the field is added, which gives 0, 1 and 2.
    for (std::string line; document.getFields().size() < 3 && std::getline(lines, line);) {
      document.addField(0, {}, mrz::lineLabel(document.getFields().size()), Io::fromUTF8(line), 1);
    }
    validation::MRZValidationEngine engine;
    engine.initialize(layout, quick::ValidatorConfigurationBuilder::kSection);
    engine.validate(document, false);
  }
}

Inputs zone_seeds() {
  return {kPassportZone[0] + '\n' + kPassportZone[1],
          kIdCardZone[0] + '\n' + kIdCardZone[1] + '\n' + kIdCardZone[2]};
}

// Model readers refuse as the sparse vectors' reader does too: out-of-order indexes are uBLAS's
// logic errors.
auto refusingModels(void (*enter)(const std::string&)) {
  // Catching std::logic_error also takes in its subclasses, such as std::out_of_range and
  // std::invalid_argument, so in these doors they count as refusals, while in those under refusing
  // they go on to the caller.
  return [=](const std::string& bytes) {
    try {
      enter(bytes);
      return true;
    } catch (const std::runtime_error&) {
      return false;
    } catch (const std::logic_error&) {
      return false;
    }
  };
}

void read_svm_model(const std::string& bytes) {
  // A length prefix leads with a digit.
  std::istringstream in(bytes);
  // Input starting with "1" is read as prefixed, input starting with "<" as plain, and empty input
  // as plain without touching bytes[0]. The cast matters because std::isdigit is undefined for
  // negative char values.
  const bool prefixed = !bytes.empty() && std::isdigit(static_cast<unsigned char>(bytes[0]));
  const classification::svm::MultiModel model =
      classification::svm::MultiModelSerializer::deserialize(in, prefixed);
  if (!model.isEmpty()) classification::svm::CompactMultiModel compact(model);
}

Inputs svm_model_seeds() {
  classification::svm::BinaryModel binary;
  // The ampersand makes the serializer escape the name and the reader undo it.
  binary.setName("a&b");
  classification::svm::FeatureVector vector(4);
  vector.insert_element(1, 0.5f);
  binary.getSupportVectors().emplace_back(-1.0f, vector);
  binary.getKernelParameters().push_back(2.0f);
  classification::svm::MultiModel model;
  model.setName("m");
  model.setBinaryModels({binary, binary});
  std::ostringstream text;
  classification::svm::MultiModelSerializer::serialize(model, text, true);
  std::ostringstream plain;
  classification::svm::MultiModelSerializer::serialize(model, plain, false);
  // The prefixed form comes first and the plain one second, which covers both ways through
  // read_svm_model. classifier_model_seeds relies on this order.
  return {text.str(), plain.str()};
}

void read_compact_model(const std::string& bytes) {
  std::istringstream in(bytes);
  classification::svm::CompactMultiModelSerializer().deserialize(in);
}

Inputs compact_model_seeds() {
  classification::svm::CompactMultiModel model;
  // The middle row is empty, and the entries use indexes 0 and 1, matching the two thresholds.
  classification::svm::FeatureTable table{{{0, -2.0f}}, {}, {{1, 2.0f}}};
  model.setThresholds({0.5f, -1.0f});
  model.setFeatures(table);
  std::ostringstream bytes;
  classification::svm::CompactMultiModelSerializer().serialize(model, bytes);
  return {bytes.str()};
}

void read_classifier_model(const std::string& bytes) {
  std::istringstream in(bytes);
  tavex::jnx::image_classification::native::ModelSerializer().deserialize(in);
}

Inputs classifier_model_seeds() {
  const std::string svm = svm_model_seeds()[0];
  // The declared map size equals the number of Map entries, so change them together. The model is
  // cut from "<MultiModel" on, which drops the length prefix and anything else before that tag.
  return {
      "<Model name=\"model\">\n<nameCategoryMapSize value=\"2\"/>\n<NameCategoryMap>\n"
      "<Map Key=\"A&amp;\" Value=\"0\"/>\n<Map Key=\"B\" Value=\"1\"/>\n"
      "</NameCategoryMap>\n" +
      svm.substr(svm.find("<MultiModel")) + "</Model>\n"};
}

void read_matcher_features(const std::string& bytes) {
  tavex::jnx::image_matching::native::ModelSerializer::featuresOf(bytes);
}

// Covers a short decimal, a longer one and exponent notation.
Inputs matcher_features_seeds() { return {"0.5\n0.123457\n1e-07\n"}; }

// A trained field locator's runtime model stream: the marker line, then a prefixed model.
void read_rel_stream(const std::string& bytes) {
  std::istringstream in(bytes);
  content_analytics::extraction::RELExtractionEngine().loadRuntimeModelFrom(in);
}

Inputs rel_stream_seeds() {
  std::ostringstream stream;
  // The marker line has to go in before the serializer appends the model, as the reader takes them
  // in that order.
  stream << "12345\n";
  classification::svm::BinaryModel binary;
  classification::svm::FeatureVector vector(6409);
  vector.insert_element(9, 0.5f);
  binary.getSupportVectors().emplace_back(1.0f, vector);
  binary.setKernelType(classification::svm::LINEAR);
  classification::svm::MultiModel model;
  model.setName("R|RELExtractionEngine|1.0.0");
  model.setBinaryModels({binary, binary});
  content_analytics::extraction::RELExtractionEngineSerializer().saveModelToStream(model, stream);
  return {stream.str()};
}

// One stored training document of the trained field locator.
void read_rel_training_row(const std::string& bytes) {
  // The parser works in the buffer it is given, so it gets a writable copy, which must live until
  // the callback has finished with the nodes.
  std::string text = bytes;
  std::vector<classification::svm::FeatureVector> features;
  std::vector<std::vector<float>> labels;
  content_analytics::extraction::RELExtractionEngineSerializer store;
  classification::svm::parseXmlInPlace(text.data(), [&](const document::XmlNode* root) {
    return store.loadTrainingDocumentFromXMLNode(features, labels, root);
  });
}

Inputs rel_training_row_seeds() {
  std::vector<classification::svm::FeatureVector> features(
      2, classification::svm::FeatureVector(6409));
  features[0](3) = 1.0f;
  // 6408 is the last valid index of a vector of size 6409, so the seed reaches the upper edge.
  features[1](6408) = 0.25f;
  const std::vector<std::vector<float>> labels{{1.0f, -1.0f}, {-1.0f, 1.0f}};
  std::ostringstream row;
  content_analytics::extraction::RELExtractionEngineSerializer().saveTrainingDocumentToStream(
      features, labels, {false, false}, row);
  return {row.str()};
}

// The first line names the country, the others are the address lines.
void validate_address(const std::string& text) {
  // Built once, on the first call, and then shared by all inputs, since only the address text
  // varies.
  static const configuration::Configuration kSection = [] {
    configuration::Configuration section;
    std::wstring meanings;
    // The same list serves as output labels and as their meanings, so the two stay equal in length
    // and order.
    for (const wchar_t* meaning : {L"Address", L"AddressLine1", L"AddressLine2", L"AddressLine3",
                                   L"AddressLine4", L"AddressLine5", L"City", L"State", L"Zip"}) {
      meanings += L"<Param type='string' value='" + std::wstring(meaning) + L"'/>";
    }
    std::wstring lines;
    // Makes the labels L0 to L6. The loop that adds the address fields below must use the same
    // names and the same limit of seven.
    for (int line = 0; line < 7; ++line) {
      lines += L"<Param type='string' value='L" + std::to_wstring(line) + L"'/>";
    }
    section.loadFromString(
        L"<Configuration><Section name='A'>"
        L"<Parm name='EngineType' type='string' value='AddressValidationEngine'/>"
        L"<List name='InLabels'>" +
        lines + L"</List><List name='OutLabels'>" + meanings +
        L"</List><List name='OutLabelMeanings'>" + meanings +
        L"</List>"
        L"<Parm name='CanValidate' type='bool' value='yes'/>"
        L"<Parm name='Debug' type='bool' value='no'/>"
        L"<Parm name='UseCityDatabase' type='bool' value='no'/></Section></Configuration>");
    return section;
  }();
  validation::AddressValidationEngine engine;
  engine.initialize(kSection, L"A");
  document::Document document;
  document.addPage(0, 1, 1);
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  // Added even when the input is empty; the country is then an empty text.
  document.addField(0, {}, L"CountryShort", Io::fromUTF8(line), 1);
  // For the first seed this gives L0 = "123 MAIN ST APT 5" and L1 = "SPRINGFIELD IL 62704-1234".
  // Lines after the seventh address line are ignored.
  for (int index = 0; index < 7 && std::getline(lines, line); ++index) {
    document.addField(0, {}, L"L" + std::to_wstring(index), Io::fromUTF8(line), 1);
  }
  engine.validate(document, false);
}

Inputs address_seeds() {
  return {"US\n123 MAIN ST APT 5\nSPRINGFIELD IL 62704-1234",
          "MX\nAV VALLARTA 100, GUADALAJARA, 44100, JAL.",
          "AR\nAV CORRIENTES 1234\nCIUDAD DE BUENOS AIRES",
          "GB\n221B Baker Street\nLondon SW1A 2AA\nUNITED KINGDOM",
          "IN\nFLAT 12, MG ROAD\nBENGALURU\nKARNATAKA 560 001",
          "CA\n123 MAIN ST\nTORONTO ON\nM5V 3L9"};
}

// A configuration whose section "Address" sets up the address engine, which then reads a few
// addresses. Its files are always the door's own: the dictionaries, and no debug log.
void configure_address(const std::string& xml) {
  // The archive is written on the first call only; later inputs reuse its path.
  static const std::string cities = [] {
    write_zip(
        folder.file("cities.zip"),
        {{"d/IL.txt", "SPRINGFIELD, IL 62704\n"}, {"d/MX.txt", "GUADALAJARA, 44100, JALISCO\n"}},
        6);
    return folder.file("cities.zip");
  }();
  static const std::string streets = [] {
    write_zip(folder.file("streets.zip"), {{"d/IL.txt", "MAIN STREET\n"}}, 6);
    return folder.file("streets.zip");
  }();
  const std::pair<const wchar_t*, std::string> ownFiles[] = {
      {L"Address.CityDatabaseFile", cities},
      {L"Address.StreetDatabaseFile", streets},
      {L"Address.DebugFile", "/dev/null"}};
  configuration::Configuration tree;
  tree.loadFromString(Io::fromUTF8(xml));
  for (const auto& [key, file] : ownFiles) {
    std::string type;
    std::wstring value;
    // A key that the input does not set stays unset.
    if (!tree.getTypeAndValue(key, type, value)) continue;
    tree.setWStringValue(key, Io::fromUTF8(file));
    // An inheriting key may still yield another path after the write, so the value is read back
    // and a mismatch refuses the input. This has to happen before the engine is initialized from
    // the tree.
    if (!tree.getTypeAndValue(key, type, value) || value != Io::fromUTF8(file)) {
      throw std::runtime_error("refused");
    }
  }
  validation::AddressValidationEngine engine;
  engine.initialize(tree, L"Address");
  std::vector<std::wstring> labels;
  tree.tryGetWStringValues(L"Address.InLabels", labels);
  // One engine validates both addresses in turn, so the second also meets any state left by the
  // first.
  for (const auto& [country, lines] :
       {std::pair{L"US", std::vector<std::wstring>{L"123 MAIN ST APT 5", L"SPRINGFIELD IL 62704"}},
        std::pair{L"MX",
                  std::vector<std::wstring>{L"AV VALLARTA 100, GUADALAJARA, 44100, JAL."}}}) {
    document::Document document;
    document.addPage(0, 1, 1);
    document.addField(0, {}, L"CountryShort", country, 1);
    // The shorter list decides: one label and two lines give one field, and no labels leave the
    // country alone.
    for (size_t line = 0; line < std::min(labels.size(), lines.size()); ++line) {
      document.addField(0, {}, labels[line], lines[line], 1);
    }
    engine.validate(document, false);
  }
}

Inputs address_configuration_seeds() {
  // If the example cannot be opened, the iterators yield nothing and the seed is empty.
  std::ifstream example(SOURCE_ROOT "/examples/config/address_validation.xml", std::ios::binary);
  std::string xml(std::istreambuf_iterator<char>(example), {});
  for (const char* flag : {"UseCityDatabase", "UseStreetDatabase"}) {
    const std::string off = "name=\"" + std::string(flag) + "\" type=\"bool\" value=\"no\"";
    if (const size_t at = xml.find(off); at != std::string::npos) {
      // The pattern ends in no and a quote, so its size less 3 is where "no" starts. For
      // UseCityDatabase the pattern has 45 characters, and those at 42 and 43 are replaced while
      // the quote at 44 stays. A flag spelt differently in the example is left as it is.
      xml.replace(at + off.size() - 3, 2, "yes");
    }
  }
  return {xml};
}

}  // namespace

std::vector<Door> all_doors() {
  // The doors that read models or feature vectors go through refusingModels; the others use the
  // narrower refusing.
  return {{"configuration", refusing(read_configuration), configuration_seeds},
          {"interchange", refusing(read_interchange), interchange_seeds},
          {"dictionary", refusing(read_dictionary), dictionary_seeds},
          {"archive", refusing(read_archive), archive_seeds},
          {"similarity", refusing(read_similarity), similarity_seeds},
          {"zone", refusing(validate_zone), zone_seeds},
          {"svm_model", refusingModels(read_svm_model), svm_model_seeds},
          {"compact_model", refusingModels(read_compact_model), compact_model_seeds},
          {"classifier_model", refusingModels(read_classifier_model), classifier_model_seeds},
          {"matcher_features", refusingModels(read_matcher_features), matcher_features_seeds},
          {"address", refusing(validate_address), address_seeds},
          {"address_configuration", refusing(configure_address), address_configuration_seeds},
          {"rel_stream", refusingModels(read_rel_stream), rel_stream_seeds},
          {"rel_training_row", refusingModels(read_rel_training_row), rel_training_row_seeds}};
}

}  // namespace test_support
