package com.tavex.android.jnx.machine_vision;

import static org.junit.Assert.assertEquals;

import android.graphics.Bitmap;
import android.graphics.Point;
import com.tavex.android.jnx.configuration.Configuration;
import java.util.Arrays;
import java.util.List;
import java.util.Vector;
import java.util.function.IntBinaryOperator;

/** The sample configuration, and grey scenes as camera frames. A scene gives the level at x, y. */
final class Frames {
  static final int WIDTH = 1280;
  static final int HEIGHT = 720;
  static final String SAMPLE_FILE =
      System.getProperty("docsight.root") + "/examples/config/live_capture.xml";

  private Frames() {}

  /** The sample configuration as text, with one string changed. */
  static String sampleWith(String path, String value) {
    try (Configuration configuration = new Configuration()) {
      configuration.nativeLoadFromFile(SAMPLE_FILE);
      configuration.nativeSetStringValue(path, value);
      return configuration.nativeSaveToString();
    }
  }

  /** A light card of 680 x 430 pixels on a dark desk; when level, its corner is (300, 150). */
  static IntBinaryOperator card(double degreesClockwise) {
    double cosine = Math.cos(Math.toRadians(degreesClockwise));
    double sine = Math.sin(Math.toRadians(degreesClockwise));
    return (x, y) -> {
      double along = (x - 640) * cosine + (y - 365) * sine;
      double across = (y - 365) * cosine - (x - 640) * sine;
      return Math.abs(along) <= 340 && Math.abs(across) <= 215 ? 220 : 50;
    };
  }

  static byte[] preview(IntBinaryOperator scene) {
    byte[] bytes = new byte[WIDTH * HEIGHT * 3 / 2];
    Arrays.fill(bytes, (byte) 128);
    for (int i = 0; i < WIDTH * HEIGHT; ++i) {
      bytes[i] = (byte) scene.applyAsInt(i % WIDTH, i / WIDTH);
    }
    return bytes;
  }

  static Bitmap bitmap(IntBinaryOperator scene) {
    Bitmap bitmap = Bitmap.createBitmap(WIDTH, HEIGHT, Bitmap.Config.ARGB_8888);
    for (int y = 0; y < HEIGHT; ++y) {
      for (int x = 0; x < WIDTH; ++x) {
        bitmap.setPixel(x, y, 0xFF000000 | 0x010101 * scene.applyAsInt(x, y));
      }
    }
    return bitmap;
  }

  static Vector<TrackedDocument> track(DocumentTracker tracker, byte[] preview) {
    tracker.nativeGrabVideoFrame(preview, WIDTH, HEIGHT);
    tracker.nativeProcessFrame();
    return tracker.nativeDocuments();
  }

  /** Clockwise from the top left. */
  static Vector<Point> box(int left, int top, int right, int bottom) {
    return new Vector<>(List.of(new Point(left, top), new Point(right, top),
        new Point(right, bottom), new Point(left, bottom)));
  }

  static void assertCorners(List<Point> expected, List<Point> found, int tolerance) {
    assertEquals(expected.size(), found.size());
    for (int i = 0; i < expected.size(); ++i) {
      assertEquals(found.toString(), expected.get(i).x, found.get(i).x, tolerance);
      assertEquals(found.toString(), expected.get(i).y, found.get(i).y, tolerance);
    }
  }
}
