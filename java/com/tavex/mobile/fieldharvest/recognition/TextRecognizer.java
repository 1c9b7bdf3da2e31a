package com.tavex.mobile.fieldharvest.recognition;

import com.tavex.mobile.fieldharvest.NativeLibrary;
import java.util.ArrayList;

/**
 * Finds a page's text lines and reads a template's fields. Handles are native addresses: the
 * recogniser's is made by {@link #construct} and freed by {@link #destroy}; configurations, images
 * and fields stay the caller's, and each document returned is a new one that the caller frees. An
 * image is the {@code handle()} of an engine image, a {@code QpxImage}: the detection library's
 * {@code XQpxImage}'s is undefined here and may end the process. So is any handle of another kind
 * than its parameter names, and one kept past its object's {@code close()} or {@link #destroy}.
 */
public final class TextRecognizer {
  static {
    NativeLibrary.load();
  }

  private TextRecognizer() {}

  public static native ArrayList<String> getFindConfigurationNames();

  public static native ArrayList<String> getRecognizeConfigurationNames();

  public static native long construct();

  public static native void destroy(long recognizer);

  public static native void initializeWithConfiguration(long recognizer, long configuration);

  public static native long findTextLines(long recognizer, long image);

  public static native long recognizeText(long recognizer, long image, long[] fields);
}
