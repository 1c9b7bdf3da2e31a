package com.tavex.android.jnx;

import android.graphics.Point;
import android.graphics.Rect;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Vector;

/**
 * Corner lists that a raw Vector or ArrayList lets through where points belong, each with the text
 * that a native must raise for it.
 */
public final class NotPoints {
  public static final String NOT_A_POINT = "The point is not an android.graphics.Point.";
  public static final String NULL_POINT = "The point is null.";

  /** Four items, some or all of which are no points. */
  public static final class Corners {
    public final String message;
    private final List<Object> items;

    Corners(String message, Object... items) {
      this.message = message;
      this.items = Arrays.asList(items);
    }

    @SuppressWarnings({"unchecked", "rawtypes"})
    public Vector<Point> vector() {
      return new Vector(items);
    }

    @SuppressWarnings({"unchecked", "rawtypes"})
    public ArrayList<Point> arrayList() {
      return new ArrayList(items);
    }

    @Override
    public String toString() {
      return items.toString();
    }
  }

  private NotPoints() {}

  public static List<Corners> cases() {
    Point a = new Point(10, 10);
    Point b = new Point(90, 10);
    Point c = new Point(90, 90);
    return List.of(new Corners(NOT_A_POINT, "10", "10", "90", "90"),
        new Corners(NULL_POINT, null, null, null, null),
        new Corners(NOT_A_POINT, a, b, c, "10, 90"), new Corners(NOT_A_POINT, a, 7, b, c),
        new Corners(NOT_A_POINT, a, b, new Rect(10, 10, 90, 90), c),
        new Corners(NULL_POINT, a, b, null, c));
  }
}
