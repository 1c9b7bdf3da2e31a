// One page of a document: its size in pixels and the file names of its image.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tavex::vel::document {

class Page {
 public:
  // The frame onto which normalised rectangles are scaled.
  static constexpr int NORMALIZED_WIDTH = 1000;
  static constexpr int NORMALIZED_HEIGHT = 1000;

  // The content of a slot that was never filled: index, width and height are -1.
  Page() = default;
  // Throws for a negative index or a size that is not positive.
  Page(int index, int width, int height);

  bool operator==(const Page&) const = default;

  bool isUnfilled() const { return index_ == -1; }
  int getPageIndex() const { return index_; }
  int getWidth() const { return width_; }
  int getHeight() const { return height_; }

  // An image has a file name for each version, empty where there is none. Negative versions throw.
  void setPageImageFileName(const std::string& name, int version);
  const std::string& getPageImageFileName(int version) const;
  const std::vector<std::string>& getPageImageFileNames() const { return image_file_names_; }

  void dump(std::ostream& out) const;

 private:
  int index_ = -1;
  int width_ = -1;
  int height_ = -1;
  std::vector<std::string> image_file_names_;
};

}  // namespace tavex::vel::document
