package com.tavex.android.jnx.machine_vision;

import android.graphics.Bitmap;

/** A native object with the one frame that it works on. For one thread at a time. */
public abstract class FrameAnalyzer implements AutoCloseable {
  private long m_frame;
  private long m_impl = nativeCreate();

  FrameAnalyzer() {}

  /** The handle by which the glare and shadow detectors can share this object's frame. */
  public long frameHandle() {
    return m_frame;
  }

  @Override
  public void close() {
    nativeDispose();
    m_impl = 0;
  }

  abstract long nativeCreate();

  abstract void nativeDispose();

  public abstract String nativeGetVersion();

  /** Copies an ARGB_8888 or RGB_565 bitmap into the frame, which a failure leaves empty. */
  public abstract void nativeGrabImageFrame(Bitmap bitmap);

  /** A copy of the frame, or null when that is empty. */
  public abstract Bitmap nativeGetProcessedImage();

  public abstract void nativeReleaseFrame();
}
