// Plain C records for points, four-cornered outlines and their sides.
// x is the column and y the row; the origin is the top-left pixel and y grows downward.
#pragma once

typedef struct double_point_type {
  double x;
  double y;
} double_point_type;

// The corners are not in polygon order.
typedef struct tetragon_type {
  double_point_type top_left;
  double_point_type top_right;
  double_point_type bottom_left;
  double_point_type bottom_right;
} tetragon_type;

// A left or right side is x = a y^2 + b y + c, a top or bottom side y = a x^2 + b x + c.
typedef struct tetragon_side_type {
  double a;
  double b;
  double c;
  double c_crop;  // Takes the place of c in the curve along which the page is cut.
} tetragon_side_type;

typedef struct tetragon_sides_type {
  tetragon_side_type left;
  tetragon_side_type right;
  tetragon_side_type top;
  tetragon_side_type bottom;
} tetragon_sides_type;

// A left or right side is x = slope y + offset, a top or bottom side y = slope x + offset.
typedef struct linear_side_type {
  double slope;
  double offset;
} linear_side_type;

typedef struct linear_tetragon_sides_type {
  linear_side_type left;
  linear_side_type right;
  linear_side_type top;
  linear_side_type bottom;
} linear_tetragon_sides_type;
