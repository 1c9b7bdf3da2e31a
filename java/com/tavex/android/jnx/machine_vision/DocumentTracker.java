package com.tavex.android.jnx.machine_vision;

import android.graphics.Bitmap;
import com.tavex.android.jnx.NativeLibrary;
import java.util.Vector;

/** Follows documents over camera frames: grab a frame, process it, then read the documents. */
public final class DocumentTracker extends FrameAnalyzer {
  static {
    NativeLibrary.load();
    nativeInit();
  }

  // The steps that the detector runs on the next frame.
  public boolean RunDetection = true;
  public boolean RunLocalSearch;
  public boolean RunDirectionDetection = true;
  public boolean RunRecognition = true;
  public boolean RunEdgeDetection;
  public boolean RunBoundaryDetection;
  public boolean ReuseLastInformation;

  private static native boolean nativeInit();

  /** Reads the section {@code prefix} and starts. */
  public native void nativeInitializeFromFile(String path, String prefix);

  public native void nativeInitializeFromString(String text, String prefix);

  /** Stops, forgets all frames and sets the switches to the detector's defaults. */
  public native void nativeReset();

  public native void nativeStartup();

  /** Takes YUV 4:2:0 semi-planar bytes. Too few of them leave the frame empty. */
  public native void nativeGrabVideoFrame(byte[] data, int width, int height);

  /** Does nothing with an empty frame. */
  public native void nativeProcessFrame();

  /** The documents seen in the last processed frame. */
  public native Vector<TrackedDocument> nativeDocuments();

  @Override native long nativeCreate();

  @Override native void nativeDispose();

  @Override public native String nativeGetVersion();

  @Override public native void nativeGrabImageFrame(Bitmap bitmap);

  @Override public native Bitmap nativeGetProcessedImage();

  @Override public native void nativeReleaseFrame();
}
