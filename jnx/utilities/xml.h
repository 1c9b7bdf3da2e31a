// The value texts of the XML files that the library composes itself: escaped text, floats as
// letters that keep every bit, and whole vectors on one line.
//
// Writers append to a stream and leave errors in its state. Readers throw std::runtime_error for
// a text that they refuse, and never look beyond it.
#pragma once

#include <boost/numeric/ublas/fwd.hpp>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace tavex::jnx::utilities {

// Defined in <boost/numeric/ublas/vector_sparse.hpp>. The entries are kept in a std::map, because
// copying uBLAS's flat map_array overwrites the original with uninitialised memory.
using FeatureVector = boost::numeric::ublas::mapped_vector<float>;

class Xml {
 public:
  Xml() = delete;

  // UTF-8 with the five predefined entities. Readers refuse any other use of "&".
  static void xmlify(const std::string& text, std::ostream& out);
  static void xmlify(const std::wstring& text, std::ostream& out);
  static std::string deXmlify(const std::string& text);
  static std::wstring deXmlifyW(const std::string& text);

  // For values that a file may hold scrambled (Io::encrypt). The writers only escape.
  static void xmlifyEncrypted(const std::string& text, std::ostream& out);
  static void xmlifyEncrypted(const std::wstring& text, std::ostream& out);
  static std::string deXmlifyEncrypted(const std::string& text, bool scrambled);
  static std::wstring deXmlifyWEncrypted(const std::string& text, bool scrambled);

  // One letter, "@" to "O", for each four bits, low byte first: 1.0f is "@@@@H@CO". A double
  // takes 16 letters and two of padding.
  static void xmlify(float value, std::ostream& out);
  static void xmlify(double value, std::ostream& out);
  static float deXmlifyFloat(const char* letters);
  static float deXmlifyFloat(const std::string& letters);
  static double deXmlifyDouble(const char* letters);
  static double deXmlifyDouble(const std::string& letters);

  // Each reads at `*cursor`, in a zero-terminated text, and moves the cursor past the field.
  static float getFloat(char** cursor, const char* unused);
  static double getDouble(char** cursor, const char* unused);
  // Digits up to `terminator`, which it overwrites with a zero and must find among the next
  // `max` - 1 characters; otherwise it throws `message`.
  static int getNumber(char** cursor, char terminator, size_t max, const char* message);

  // "fv[dimension,entries]( index:letters ...)". Indices out of order raise uBLAS's external_logic.
  static void xmlify(const FeatureVector& features, std::ostream& out);
  static FeatureVector deXmlifyFv(const std::string& text);

  // "type[count]( element ...)". An empty vector can be written but not read.
  static void xmlify(const std::vector<float>& values, std::ostream& out);
  static void xmlify(const std::vector<double>& values, std::ostream& out);
  static void xmlify(std::vector<size_t>& values, std::ostream& out);
  static void xmlify(std::vector<unsigned short>& values, std::ostream& out);
  static void xmlify(const std::vector<int>& values, std::ostream& out);
  static std::vector<float> deXmlifyFloatVector(const std::string& text);
  static std::vector<double> deXmlifyDoubleVector(const std::string& text);
  static std::vector<size_t> deXmlifySizeTVector(const std::string& text);
  static std::vector<unsigned short> deXmlifyUnsignedShortVector(const std::string& text);
  // Negative elements are widened with their sign.
  static std::vector<size_t> deXmlifyIntVector(const std::string& text);
};

}  // namespace tavex::jnx::utilities
