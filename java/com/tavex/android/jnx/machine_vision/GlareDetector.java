package com.tavex.android.jnx.machine_vision;

import android.graphics.Bitmap;
import android.graphics.Point;
import com.tavex.android.jnx.NativeLibrary;
import java.util.Vector;

/** Finds bright reflections. Failures are RuntimeExceptions, but a bad bitmap is only logged. */
public final class GlareDetector extends FrameAnalyzer {
  static {
    NativeLibrary.load();
    nativeStaticInitializer();
  }

  private static native boolean nativeStaticInitializer();

  public native void nativeConfigure(String path, String prefix);

  public native void nativeConfigureFromString(String text, String prefix);

  /**
   * Shares the pixels of the frame with this handle, a {@link FrameAnalyzer#frameHandle()}: the
   * handle of an image, {@code QpxImage} or {@code XQpxImage}, is undefined here and may end the
   * process.
   */
  public native void nativeGrabVideoFrame(long frame);

  /** The share of the frame that glare covers. The calls below use the regions that it finds. */
  public native double nativeDetectGlare();

  public native Vector<Vector<Point>> nativeGetGlareContours();

  /**
   * The share of the quadrilateral that glare covers; a null or an object of another class among
   * its corners throws RuntimeException.
   */
  public native double nativeGetGlareFraction(Vector<Point> quadrilateral);

  /** Darkens the regions in the frame. */
  public native void nativeRemoveGlare();

  /** Tints the regions in the frame. */
  public native void nativeAdornFrame();

  @Override native long nativeCreate();

  @Override native void nativeDispose();

  @Override public native String nativeGetVersion();

  @Override public native void nativeGrabImageFrame(Bitmap bitmap);

  @Override public native Bitmap nativeGetProcessedImage();

  @Override public native void nativeReleaseFrame();
}
