package com.tavex.android.jnx.image_classification;

import android.graphics.Bitmap;
import com.tavex.android.jnx.NativeLibrary;
import java.util.Vector;

/**
 * Tells which trained class a page image belongs to and how it is turned. Failures of the
 * classifier are RuntimeExceptions; an image that cannot be read only leaves no results.
 */
public final class ImageClassifier implements AutoCloseable {
  static {
    NativeLibrary.load();
    nativeStaticInitializer();
  }

  private long m_ImageClassifierPtr = nativeCreate();

  @Override
  public void close() {
    nativeDispose();
    m_ImageClassifierPtr = 0;
  }

  private static native boolean nativeStaticInitializer();

  private native long nativeCreate();

  private native void nativeDispose();

  public native String nativeGetVersion();

  public native void nativeConfigure(String configurationPath);

  public native void nativeLoadModel(String modelPath);

  public native void nativeClassify(String imagePath, int maximumResults);

  /** Pixels of 1, 8, 24 or 32 bits, which must stay valid during the call. */
  public native void nativeClassify(
      int width, int height, int bitsPerPixel, int stride, long pixels, int maximumResults);

  /** Takes ARGB_8888 only. */
  public native void nativeClassify(Bitmap bitmap, int maximumResults);

  /** The results of the last classification, best first. */
  public native Vector<ResultPair> nativeGetClassificationResults();
}
