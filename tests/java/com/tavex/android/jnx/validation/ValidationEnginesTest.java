package com.tavex.android.jnx.validation;

import static com.tavex.android.jnx.Failures.assertRaises;
import static java.util.stream.Collectors.toList;
import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import android.graphics.Bitmap;
import android.graphics.Rect;
import com.tavex.android.jnx.configuration.Configuration;
import com.tavex.android.jnx.document.Document;
import com.tavex.android.jnx.document.Field;
import com.tavex.android.jnx.qpx.QpxImage;
import java.nio.file.Files;
import java.util.List;
import org.junit.After;
import org.junit.Before;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

public class ValidationEnginesTest {
  private static final String WITH_IMAGE =
      "Java_com_tavex_android_jnx_validation_MultiValidationEngine_nativeValidateWithImage: ";

  @Rule public final TemporaryFolder folder = new TemporaryFolder();

  private final MultiValidationEngine engine = new MultiValidationEngine();
  private final ScriptValidationEngine hooks = new ScriptValidationEngine();
  private final Document document = new Document();
  private Configuration configuration;

  private static String parm(String name, String value) {
    return "<Parm name='" + name + "' type='string' value='" + value + "'/>";
  }

  private static String list(String name, String... values) {
    StringBuilder xml = new StringBuilder("<List name='" + name + "'>");
    for (String value : values) {
      xml.append("<Param type='string' value='" + value + "'/>");
    }
    return xml + "</List>";
  }

  private static String section(String name, String content) {
    return "<Section name='" + name + "'>" + content + "</Section>";
  }

  private static String engineSection(String name, String type, String in, String out, String own) {
    return section(name,
        parm("EngineType", type + "ValidationEngine") + list("InLabels", in)
            + list("OutLabels", out) + parm("CanValidate", "yes") + parm("Debug", "no") + own);
  }

  @Before
  public void configure() {
    configuration = Configuration.fromString("<Configuration>"
        + engineSection("M", "Multi", "A", "B", list("ValidationEngines", "R", "K"))
        + engineSection("Loop", "Multi", "A", "B", list("ValidationEngines", "Loop"))
        + engineSection("R", "Regex", "Code", "Code",
            list("Regexes", "([0-9]+)-([0-9]+)") + list("Replacements", "$2/$1"))
        + engineSection("K", "Constant", "Code", "Code",
            parm("ConstantValue", "X") + parm("AddMissingFields", "no"))
        + section("MultiExtractionEngine",
            section("Models", parm("ModelPath", folder.getRoot().getPath())))
        + "</Configuration>");
    engine.nativeInitialize(configuration.handle(), "M");
    hooks.nativeInitialize(configuration.handle());
    document.nativeAddPage(0, 100, 100);
  }

  @After
  public void close() {
    engine.close();
    hooks.close();
    document.close();
    configuration.close();
  }

  private void add(String label, String value, int left) {
    document.nativeAddField(0, new Rect(left, 1, 50, 9), label, value, 0.5f);
  }

  private List<String> fields() {
    return document.nativeGetFields()
        .stream()
        .map(f -> f.nativeGetLabel() + "=" + f.nativeGetValue() + "@" + f.nativeGetConfidence())
        .collect(toList());
  }

  @Test
  public void theFirstValidEngineDecides() {
    add("Code", "x12-34y", 1);
    add("FullName", "MRS ANNA", 1);
    assertFalse(engine.nativeIsValid());
    assertTrue(engine.nativeValidate(document.handle()));
    assertTrue(engine.nativeIsValid());
    assertEquals(List.of("Code=34/12@0.95", "FullName=ANNA@0.5"), fields());

    assertArrayEquals(new String[] {"A"}, engine.nativeGetInputNames());
    assertArrayEquals(new String[] {"B"}, engine.nativeGetOutputNames());
  }

  @Test
  public void validatesWithEveryKindOfImage() {
    add("Code", "abc", 1);
    for (Bitmap.Config config : List.of(Bitmap.Config.ARGB_8888, Bitmap.Config.RGB_565)) {
      Bitmap bitmap = Bitmap.createPadded(37, 21, config, 3);
      assertTrue(engine.nativeValidateWithImage(document.handle(), bitmap));
      assertFalse(bitmap.isLocked());
    }
    try (QpxImage image = new QpxImage()) {
      assertTrue(engine.nativeValidateWithQpxImage(document.handle(), image.handle()));
    }
    assertEquals(List.of("Code=X@1.0"), fields());
  }

  @Test
  public void failuresBecomeExceptions() {
    long handle = document.handle();
    Bitmap recycled = Bitmap.createBitmap(4, 4, Bitmap.Config.ARGB_8888);
    recycled.recycle();
    assertRaises(WITH_IMAGE + "Could not lock pixels. Error code: -",
        () -> engine.nativeValidateWithImage(handle, recycled));
    assertRaises(WITH_IMAGE + "Could not get bitmap info.",
        () -> engine.nativeValidateWithImage(handle, null));
    add("Code", "1".repeat(100_000), 1);
    assertRaises("The value is too long", () -> engine.nativeValidate(handle));
    assertRaises(
        "Bad validation engine type", () -> engine.nativeInitialize(configuration.handle(), "R"));
    assertRaises("MultiValidationEngine: Section [Loop]",
        () -> engine.nativeInitialize(configuration.handle(), "Loop"));

    engine.close();
    hooks.close();
    assertRaises("The native object is null.", () -> engine.nativeValidate(handle));
    assertRaises("The native object is null.", () -> hooks.nativeValidateDocument(handle));
  }

  @Test
  public void eachPhaseRunsItsOwnHooks() throws Exception {
    add("A", "x", 1);
    add("B", "y", 7);
    assertTrue(hooks.nativeValidateDocument(document.handle()));

    Files.writeString(folder.getRoot().toPath().resolve("Customization.script"),
        "function validateB(f) return {{index=1,label='C',value=f[0].value..'\u00e9'}} end "
            + "function postValidateA(f) error('broken') end "
            + "function postValidateC(f) return {{index=2,label='C',value='z',confidence=1}} end");
    assertTrue(hooks.nativePreValidateDocument(document.handle()));
    assertEquals(List.of("A=x@0.5", "B=y@0.5"), fields());

    assertTrue(hooks.nativeValidateDocument(document.handle()));
    assertEquals("C=x\u00e9@0.5", fields().get(2));
    Field added = document.nativeGetFields().get(2);
    assertEquals(7, added.nativeGetRectangle().left);

    assertTrue(hooks.nativePostValidateDocument(document.handle()));
    assertEquals(List.of("A=x@0.5", "B=y@0.5", "C=z@1.0"), fields());
  }
}
