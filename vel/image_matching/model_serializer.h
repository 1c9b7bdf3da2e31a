// The image matcher's examples in one table of an SQLite file, a row for each image:
//   ImageName text primary key, ClassName text, FeatureBlob blob
// The blob holds each feature as text with 6 significant digits and a line feed.
//
// Writes return SQLite's result of their step (SQLITE_DONE on success); nothing here throws.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

#include "vel/image_matching/model.h"

namespace tavex::jnx::image_matching::native {

class ModelSerializer {
 public:
  static constexpr char kTableName[] = "ImageFeatures";

  ModelSerializer() = default;
  // A copy has its source's table name and model, but no connection: it starts closed.
  ModelSerializer(const ModelSerializer& other);
  ModelSerializer& operator=(const ModelSerializer& other);

  // Open means a connection to a file that holds the table. A failure leaves the store closed.
  bool open(const std::wstring& path);
  // Creates the table in the file; SQLite's result of the preparation or of the step, after
  // which the store is open only on success.
  int create(const std::wstring& path);
  void close();
  bool isOpen() const { return m_open; }

  int insert(const std::wstring& imageName, const Example& example);
  // Inserts or replaces.
  int update(const std::wstring& imageName, const Example& example);
  int remove(const std::wstring& imageName);
  // SQLite's message of the last failure.
  std::string errorMessage() const;

  // The examples of the file, which then stays open; an empty model when it cannot be read.
  Model readModel(const std::wstring& path);
  // Creates the file's table and writes the model given to setModel, then closes.
  void saveModel(const std::wstring& path);
  void setModel(const Model& model) { m_model = model; }

  // The blob of a feature vector, and back: reading stops at the first piece that is no number.
  static std::string featureText(const std::vector<float>& features);
  static std::vector<float> featuresOf(const std::string& text);

 private:
  struct Close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };

  int write(const char* verb, const std::wstring& imageName, const Example& example);
  bool hasTable();

  std::unique_ptr<sqlite3, Close> m_db;
  std::string m_tableName = kTableName;
  Model m_model;
  bool m_open = false;
};

}  // namespace tavex::jnx::image_matching::native
