package com.tavex.mobile.fieldharvest;

import static org.junit.Assert.assertEquals;

import android.graphics.Bitmap;
import com.tavex.android.jnx.configuration.Configuration;
import com.tavex.android.jnx.qpx.QpxImage;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

/** The pages and configurations of the front end's tests. */
public final class FieldPages {
  public static final int DPI = 300;
  public static final String TESSDATA = System.getProperty("docsight.tessdata");
  public static final String FIND_OPERATIONS =
      "_DeviceType_0_DoNoPageDetection__DoEnhancedBinarization__DoRecognizeTextMP_";

  private FieldPages() {}

  /** "INVOICE 12345" on one line, 1200 x 300 pixels. */
  public static QpxImage invoice() throws IOException {
    return page("invoice.gray", 1200, 300);
  }

  /**
   * ANNA and a date in the two zones of the template, 1200 x 600 pixels, in colour as zones need.
   */
  public static QpxImage form() throws IOException {
    int width = 1200;
    int height = 600;
    byte[] pixels =
        Files.readAllBytes(Path.of(System.getProperty("fieldharvest.pages"), "form.gray"));
    Bitmap bitmap = Bitmap.createBitmap(width, height, Bitmap.Config.ARGB_8888);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        int gray = pixels[y * width + x] & 0xFF;
        bitmap.setPixel(x, y, 0xFF000000 | gray << 16 | gray << 8 | gray);
      }
    }
    QpxImage image = new QpxImage();
    assertEquals(0, image.nativeFromBitmap(bitmap, DPI));
    return image;
  }

  private static QpxImage page(String name, int width, int height) throws IOException {
    byte[] pixels = Files.readAllBytes(Path.of(System.getProperty("fieldharvest.pages"), name));
    QpxImage image = new QpxImage();
    assertEquals(0, image.fromGrayscale(pixels, width, height, DPI));
    return image;
  }

  /** A parameter; a null value leaves it out. */
  public static String parameter(String name, String value) {
    if (value == null) {
      return "";
    }
    String escaped = value.replace("&", "&amp;").replace("<", "&lt;").replace("\"", "&quot;");
    return "<Parm name=\"" + name + "\" type=\"string\" value=\"" + escaped + "\"/>";
  }

  public static String section(String name, String content) {
    return "<Section name=\"" + name + "\">" + content + "</Section>";
  }

  /** Every engine key, the variant and fields given as name and configuration name pairs. */
  public static Configuration configuration(String variant, String findValue, String recognizeValue,
      String fallback, List<String[]> fields) {
    StringBuilder names = new StringBuilder();
    StringBuilder sections = new StringBuilder();
    for (String[] field : fields) {
      names.append("<Parm type=\"string\" value=\"").append(field[0]).append("\"/>");
      sections.append(
          section(field[0], parameter("ConfigurationName", field[1]) + parameter("Template", "T")));
    }
    String xml = "<Configuration>"
        + section("AbbyyConfiguration",
            section("FREngine", parameter("BinPath", "") + parameter("Version", ""))
                + section("RTREngine", parameter("ResourcesPath", "")))
        + section("EqpxConfiguration",
            section(
                "FindText", parameter("OpStringFile", "") + parameter("OpStringValue", findValue))
                + section("RecognizeText",
                    parameter("OpStringFile", "") + parameter("OpStringValue", recognizeValue)))
        + section(
            "GoogleConfiguration", section("GoogleVisionEngine", parameter("BearerToken", "")))
        + section(
            "TesseractConfiguration", section("TesseractEngine", parameter("DataPath", TESSDATA)))
        + section("VariantConfiguration", parameter("ConfigurationName", variant))
        + section(
            "FieldsConfiguration", "<List name=\"FieldNames\">" + names + "</List>" + sections)
        + parameter("IsFallbackEnabled", fallback) + "</Configuration>";
    return Configuration.fromString(xml);
  }
}
