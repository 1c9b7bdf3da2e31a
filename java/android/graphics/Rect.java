package android.graphics;

import java.util.List;

/** Stands in for Android's rectangle on other hosts. */
public final class Rect {
  public int left;
  public int top;
  public int right;
  public int bottom;

  public Rect() {}

  public Rect(int left, int top, int right, int bottom) {
    this.left = left;
    this.top = top;
    this.right = right;
    this.bottom = bottom;
  }

  public int width() {
    return right - left;
  }

  public int height() {
    return bottom - top;
  }

  private List<Integer> sides() {
    return List.of(left, top, right, bottom);
  }

  @Override
  public boolean equals(Object other) {
    return other instanceof Rect && ((Rect) other).sides().equals(sides());
  }

  @Override
  public int hashCode() {
    return sides().hashCode();
  }

  @Override
  public String toString() {
    return "Rect" + sides();
  }
}
