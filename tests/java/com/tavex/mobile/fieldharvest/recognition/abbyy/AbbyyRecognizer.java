package com.tavex.mobile.fieldharvest.recognition.abbyy;

import android.graphics.Rect;
import com.tavex.android.jnx.document.Document;
import com.tavex.android.jnx.qpx.QpxImage;
import java.util.ArrayList;
import java.util.List;

/**
 * Stands in for the kit's recogniser: it records its calls, reads the image's size, and adds the
 * field X over its region, or fails when told to.
 */
public final class AbbyyRecognizer {
  public static final List<String> calls = new ArrayList<>();
  public static boolean fail;

  private Rect region;

  public AbbyyRecognizer() {
    calls.clear();
  }

  public void setResourcesPath(String path) {
    calls.add("resources " + path);
  }

  public void clearLanguages() {
    calls.add("clear");
  }

  public void addLanguage(String language) {
    calls.add("language " + language);
  }

  public void setRect(Rect rect) {
    calls.add("rect " + rect);
    region = rect;
  }

  public void recognize(QpxImage image, Document document) {
    int width = image.nativeToBitmap().getWidth();
    calls.add("recognize " + width);
    if (fail) {
      throw new IllegalStateException("no licence");
    }
    document.nativeAddPage(0, width, 100);
    document.nativeAddField(0, region, "X", "read", 0.25f);
  }
}
