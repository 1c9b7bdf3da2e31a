package com.tavex.android.jnx.machine_vision;

import android.graphics.Bitmap;
import android.graphics.Point;
import com.tavex.android.jnx.NativeLibrary;
import java.util.Vector;

/** Finds shadows. Failures are RuntimeExceptions. */
public final class ShadowDetector extends FrameAnalyzer {
  static {
    NativeLibrary.load();
    nativeStaticInitializer();
  }

  private static native boolean nativeStaticInitializer();

  public native void nativeConfigureFromFile(String path, String prefix);

  public native void nativeConfigureFromString(String text, String prefix);

  /**
   * Shares the pixels of the frame with this handle, a {@link FrameAnalyzer#frameHandle()}: the
   * handle of an image, {@code QpxImage} or {@code XQpxImage}, is undefined here and may end the
   * process.
   */
  public native void nativeGrabVideoFrame(long frame);

  /** The share of the frame that lies in shadow. */
  public native double nativeDetectShadows();

  /**
   * The same within four corners, clockwise from the top left; a null or an object of another class
   * among them throws RuntimeException.
   */
  public native double nativeDetectShadows(Vector<Point> quadrilateral);

  public native Vector<Vector<Point>> nativeGetShadowContours();

  /** From 0 to 255. */
  public native int nativeAverageLightness();

  /** Tints the shadows in the frame. */
  public native void nativeAdornFrame();

  @Override native long nativeCreate();

  @Override native void nativeDispose();

  @Override public native String nativeGetVersion();

  @Override public native void nativeGrabImageFrame(Bitmap bitmap);

  @Override public native Bitmap nativeGetProcessedImage();

  @Override public native void nativeReleaseFrame();
}
