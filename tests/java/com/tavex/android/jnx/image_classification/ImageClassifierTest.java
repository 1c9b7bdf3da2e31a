package com.tavex.android.jnx.image_classification;

import static com.tavex.android.jnx.Failures.assertRaises;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import android.graphics.Bitmap;
import com.tavex.android.jnx.qpx.Qpx;
import com.tavex.android.jnx.qpx.QpxImage;
import java.io.File;
import java.io.IOException;
import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.Vector;
import org.junit.After;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

public class ImageClassifierTest {
  @Rule public final TemporaryFolder folder = new TemporaryFolder();

  private final ImageClassifier classifier = new ImageClassifier();

  @BeforeClass
  public static void startEngine() {
    assertTrue(new Qpx().nativeInitialize() >= 0);
  }

  @Before
  public void configure() throws IOException {
    classifier.nativeConfigure(write("settings.xml", settings()));
  }

  @After
  public void dispose() {
    classifier.close();
  }

  private String write(String name, String text) throws IOException {
    File file = folder.newFile(name);
    Files.write(file.toPath(), text.getBytes(StandardCharsets.UTF_8));
    return file.getPath();
  }

  private static String settings() {
    String[][] keys = {
        {"OrientationDetection", "int", "4"},
        {"ReducedWidth", "int", "2"},
        {"ReducedHeight", "int", "2"},
        {"PositiveCost", "float", "10"},
        {"NegativeCost", "float", "10"},
        {"NumberOfSavedExamples", "int", "100"},
    };
    StringBuilder text = new StringBuilder("<C><Section name=\"Qpx\">");
    text.append("<Section name=\"ImageClassification\">");
    for (String[] key : keys) {
      text.append(String.format("<Parm name=\"%s\" type=\"%s\" value=\"%s\"/>", (Object[]) key));
    }
    return text.append("</Section></Section></C>").toString();
  }

  /** Class X: weight 1 on the grey level of the first cell, threshold 0.25. */
  private static String model(String vector) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Model name=\"model\">\n"
        + "<nameCategoryMapSize value=\"1\"/>\n<NameCategoryMap>\n<Map Key=\"X\" Value=\"0\"/>\n"
        + "</NameCategoryMap>\n<MultiModel name=\"m\" n=\"1\">\n<BinaryModel name=\"\">\n"
        + "<Calibration a=\"0\" b=\"0\"/>\n<Costs positive=\"1\" negative=\"1\"/>\n"
        + "<Examples positive=\"0\" negative=\"0\"/>\n<Priors positive=\"0.5\" negative=\"0.5\"/>\n"
        + "<OriginalCosts positive=\"1\" negative=\"1\"/>\n<Kernel type=\"linear\">\n</Kernel>\n"
        + "<Threshold value=\"0.25\"/>\n<SupportVectors>\n<SupportVector alpha=\"1\">\n" + vector
        + "\n</SupportVector>\n</SupportVectors>\n</BinaryModel>\n</MultiModel>\n</Model>\n";
  }

  /** A black 4 x 4 page with a white top-right quarter. */
  private static Bitmap quarterPage() {
    Bitmap bitmap = Bitmap.createBitmap(4, 4, Bitmap.Config.ARGB_8888);
    bitmap.eraseColor(0xFF000000);
    for (int y = 0; y < 2; ++y) {
      for (int x = 2; x < 4; ++x) bitmap.setPixel(x, y, 0xFFFFFFFF);
    }
    return bitmap;
  }

  private String quarterPagePng() throws IOException {
    String path = new File(folder.getRoot(), "page.png").getPath();
    try (QpxImage image = new QpxImage()) {
      assertEquals(0, image.nativeFromBitmap(quarterPage(), 100));
      assertEquals(0, image.nativeToFile(path));
    }
    return path;
  }

  private void assertResults(int[] orientations, float[] scores) {
    Vector<ResultPair> results = classifier.nativeGetClassificationResults();
    assertEquals(orientations.length, results.size());
    for (int i = 0; i < orientations.length; ++i) {
      assertEquals("X", results.get(i).classID);
      assertEquals(orientations[i], results.get(i).orientation);
      assertEquals(scores[i], results.get(i).confidence, 1e-5f);
    }
  }

  @Test
  public void classifiesEveryOrientationOfAPage() throws IOException {
    classifier.nativeLoadModel(write("model.xml", model("fv[12,1]( 2:@@@@H@CO)")));
    assertEquals("3.5.0.934", classifier.nativeGetVersion());
    float dark = 191f / 255 - 0.25f;
    classifier.nativeClassify(quarterPagePng(), 4);
    assertResults(new int[] {1, 3, 2, 0}, new float[] {0.75f, dark, dark, dark});
    classifier.nativeClassify(quarterPage(), 2);
    assertResults(new int[] {1, 3}, new float[] {0.75f, dark});

    // Images that cannot be read leave no results, and raise nothing.
    classifier.nativeClassify(new File(folder.getRoot(), "missing.png").getPath(), 4);
    assertResults(new int[0], new float[0]);
    classifier.nativeClassify(quarterPage(), 4);
    classifier.nativeClassify(Bitmap.createBitmap(4, 4, Bitmap.Config.RGB_565), 4);
    assertResults(new int[0], new float[0]);
  }

  @Test
  public void classifiesPixelsByTheirAddress() throws Exception {
    Class<?> type = Class.forName("sun.misc.Unsafe");
    Field field = type.getDeclaredField("theUnsafe");
    field.setAccessible(true);
    Object unsafe = field.get(null);
    Method allocate = type.getMethod("allocateMemory", long.class);
    Method put = type.getMethod("putByte", long.class, byte.class);
    Method free = type.getMethod("freeMemory", long.class);
    long pixels = (Long) allocate.invoke(unsafe, 16L);
    try {
      for (int i = 0; i < 16; ++i) put.invoke(unsafe, pixels + i, (byte) (i % 4 == 0 ? 0xF0 : 0));
      assertRaises("No models present for classification.",
          () -> classifier.nativeClassify(4, 4, 1, 4, pixels, 1));
      classifier.nativeLoadModel(write("model.xml", model("fv[12,1]( 2:@@@@H@CO)")));
      assertRaises("Model and features differ in length",
          () -> classifier.nativeClassify(4, 4, 1, 4, pixels, 1));
      assertRaises("Illegal maximum number of results",
          () -> classifier.nativeClassify(4, 4, 1, 4, pixels, 0));
      classifier.nativeLoadModel(write("small.xml", model("fv[4,1]( 2:@@@@H@CO)")));
      classifier.nativeClassify(4, 4, 1, 4, pixels, 1);
      assertEquals(1, classifier.nativeGetClassificationResults().size());
    } finally {
      free.invoke(unsafe, pixels);
    }
  }

  @Test
  public void modelFailuresAreRaised() {
    assertRaises("Error loading image classifier model (",
        () -> classifier.nativeLoadModel(new File(folder.getRoot(), "none.xml").getPath()));
    assertRaises("[03001]",
        () -> classifier.nativeConfigure(new File(folder.getRoot(), "none.xml").getPath()));
    classifier.nativeConfigure(null);
  }
}
