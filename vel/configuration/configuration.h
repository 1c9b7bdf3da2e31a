// The tree of parameters from which every component reads its settings.
//
//   <Configuration>
//     <Section name="A">
//       <Parm name="Debug" type="bool" value="no"/>
//       <Parm name="Verbose" inherit="A.Debug"/>
//       <List name="Labels"><Parm type="string" value="Name"/></List>
//     </Section>
//   </Configuration>
//
// A path joins the names below the document element with points: "A.Debug". A value is the "value"
// attribute, or else the element's text, without white space at its ends. Readers follow "inherit"
// for one step. Narrow strings are UTF-8.
//
// Failures are std::runtime_error, with the detail in parentheses:
//   [03001] no such file   [03002] not loaded              [03003] not saved
//   [03004] no such path   [03005] no such inherited path  [03007] a setter of the wrong type
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tavex::vel::configuration {

class Configuration {
 public:
  Configuration();
  Configuration(const Configuration& other);
  Configuration& operator=(const Configuration& other);
  ~Configuration();

  static Configuration* Create();
  static void Destroy(void* configuration);

  // Both replace the whole tree, and leave it as it was when they fail.
  void load(const std::wstring& fileName);
  void loadFromString(const std::wstring& xml);

  std::wstring saveToString() const;
  void saveToFile(const std::wstring& fileName) const;

  // The names of the elements at `path`; "__notfound__" for each that has none.
  std::vector<std::wstring> getNames(const std::wstring& path) const;

  // Only "yes" and "Yes" are true. A text without a leading number reads as 0.
  std::wstring getWStringValue(const std::wstring& path) const;
  std::string getStringValue(const std::wstring& path) const;
  bool getBoolValue(const std::wstring& path) const;
  int getIntValue(const std::wstring& path) const;
  float getFloatValue(const std::wstring& path) const;

  // For an absent path the try-forms return false and leave `value` alone.
  bool tryGetWStringValue(const std::wstring& path, std::wstring& value) const;
  bool tryGetStringValue(const std::wstring& path, std::string& value) const;
  bool tryGetBoolValue(const std::wstring& path, bool& value) const;
  bool tryGetIntValue(const std::wstring& path, int& value) const;
  bool tryGetFloatValue(const std::wstring& path, float& value) const;
  // Only as precise as a float.
  bool tryGetDoubleValue(const std::wstring& path, double& value) const;

  std::vector<std::wstring> getWStringValues(const std::wstring& path) const;
  std::vector<std::string> getStringValues(const std::wstring& path) const;
  std::vector<bool> getBoolValues(const std::wstring& path) const;
  std::vector<int> getIntValues(const std::wstring& path) const;
  std::vector<float> getFloatValues(const std::wstring& path) const;

  // This one appends to `values`; the other four replace them.
  bool tryGetWStringValues(const std::wstring& path, std::vector<std::wstring>& values) const;
  bool tryGetStringValues(const std::wstring& path, std::vector<std::string>& values) const;
  bool tryGetBoolValues(const std::wstring& path, std::vector<bool>& values) const;
  bool tryGetIntValues(const std::wstring& path, std::vector<int>& values) const;
  bool tryGetFloatValues(const std::wstring& path, std::vector<float>& values) const;

  // Never throws. Sections and lists have the types "Section" and "List" and no value; a parameter
  // without a type counts as absent.
  bool getTypeAndValue(const std::wstring& path, std::string& type, std::wstring& value) const;

  // Setters never create a parameter. Its type must be theirs; an untyped one takes strings.
  void setWStringValue(const std::wstring& path, const std::wstring& type,
                       const std::wstring& value);
  void setWStringValue(const std::wstring& path, const std::wstring& value);
  void setStringValue(const std::wstring& path, const std::string& value);
  void setBoolValue(const std::wstring& path, bool value);
  void setIntValue(const std::wstring& path, int value);
  void setFloatValue(const std::wstring& path, float value);

  // A list grows or shrinks to the number of values. An item that inherits is written through.
  void setWStringValues(const std::wstring& path, const std::wstring& type,
                        const std::vector<std::wstring>& values);
  void setWStringValues(const std::wstring& path, const std::vector<std::wstring>& values);
  void setStringValues(const std::wstring& path, const std::vector<std::string>& values);
  void setBoolValues(const std::wstring& path, const std::vector<bool>& values);
  void setIntValues(const std::wstring& path, const std::vector<int>& values);
  void setFloatValues(const std::wstring& path, const std::vector<float>& values);

  class Tree;

 private:
  std::unique_ptr<Tree> m_tree;
};

}  // namespace tavex::vel::configuration
