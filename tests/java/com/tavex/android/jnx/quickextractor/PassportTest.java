package com.tavex.android.jnx.quickextractor;

import static com.tavex.android.jnx.Failures.assertRaises;
import static java.util.stream.Collectors.toList;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import android.graphics.Rect;
import com.tavex.android.jnx.configuration.Configuration;
import com.tavex.android.jnx.document.Document;
import com.tavex.android.jnx.document.Page;
import com.tavex.android.jnx.qpx.Qpx;
import com.tavex.android.jnx.qpx.QpxImage;
import com.tavex.android.jnx.validation.MultiValidationEngine;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;
import org.junit.After;
import org.junit.Before;
import org.junit.Test;

/** A passport's way to checked fields, through the quick extractor and through validation. */
public class PassportTest {
  private static final String LINE_1 = "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
  private static final String LINE_2 = "L898902C36DEU7408122F1204159ZE184226B<<<<<10";
  private static final Path SAMPLE =
      Path.of(System.getProperty("docsight.root"), "examples/config/passport_validation.xml");

  private final QpxImage image = new QpxImage();
  private final MrzExtractor extractor = new MrzExtractor();
  private final MultiValidationEngine validation = new MultiValidationEngine();
  private final Document document = new Document();

  @Before
  public void loadThePassport() {
    assertTrue(new Qpx().nativeInitialize() >= 0);
    assertEquals(0, image.nativeFromFile(System.getProperty("docsight.passport")));
    document.nativeAddPage(0, 100, 100);
  }

  @After
  public void close() {
    document.close();
    validation.close();
    extractor.close();
    image.close();
  }

  private void configure(String xml) {
    try (Configuration configuration = Configuration.fromString(xml)) {
      validation.nativeInitialize(configuration.handle(), "Validation");
    }
  }

  private static List<String> fields(Document document) {
    return document.nativeGetFields()
        .stream()
        .map(field
            -> String.format(Locale.ROOT, "%s=%s@%.2f", field.nativeGetLabel(),
                field.nativeGetValue(), field.nativeGetConfidence()))
        .collect(toList());
  }

  private static void assertVerified(Document document, String... furtherFields) {
    List<String> fields = fields(document);
    assertTrue(fields.toString(),
        fields.containsAll(List.of(furtherFields))
            && fields.containsAll(List.of("IDNumber=L898902C3@0.99", "DateOfBirth=1974-08-12@0.99",
                "ExpirationDate=2012-04-15@0.99", "PersonalNumber=ZE184226B@0.99",
                "DocumentType=Passport@0.99", "MRZCheckDigitsVerification=true@0.99")));
  }

  private static List<Integer> pageSize(Document document) {
    assertEquals(1, document.nativeGetNumPages());
    Page page = document.nativeGetPages().get(0);
    return List.of(page.nativeGetWidth(), page.nativeGetHeight());
  }

  @Test
  public void theExtractorReadsAnImage() {
    try (Document read = extractor.extract(image, true)) {
      assertVerified(read, "MRZ1=" + LINE_1 + "@0.20", "MRZ2=" + LINE_2 + "@0.20");
      assertEquals(List.of(1476, 1038), pageSize(read));
    }
  }

  @Test
  public void aBlankImageHasNoFieldsAndAnEmptyOneFails() {
    byte[] white = new byte[640 * 480];
    Arrays.fill(white, (byte) 255);
    image.fromGrayscale(white, 640, 480, 200);
    try (Document read = extractor.extract(image, false)) {
      assertEquals(List.of(), fields(read));
      assertEquals(List.of(640, 480), pageSize(read));
    }
    try (QpxImage empty = new QpxImage()) {
      assertRaises("QPX error: ", () -> extractor.extract(empty, false));
    }
  }

  @Test
  public void validationTakesTheLinesOfADocument() throws Exception {
    configure(Files.readString(SAMPLE));
    document.nativeSetName("Application");
    document.nativeAddPage(1, 640, 480);
    document.nativeAddElement(1, new Rect(1, 2, 3, 4), "Zenith");
    document.nativeAddTable("Visas");
    document.nativeAddField(1, new Rect(1, 2, 3, 4), "Address", "Zenith", 0.5f);
    document.nativeAddField(0, new Rect(), "MRZ1", LINE_1, 1);
    assertFalse(validation.nativeValidate(document.handle()));
    assertEquals(List.of("Address=Zenith@0.50", "MRZ1=" + LINE_1 + "@1.00"), fields(document));

    document.nativeAddField(0, new Rect(), "MRZ2", LINE_2, 1);
    validation.nativeValidate(document.handle());
    assertVerified(document, "LastName=ERIKSSON@0.20", "Nationality=DEU@0.20", "Gender=F@0.20",
        "Address=Zenith@0.50");
    assertEquals("Application", document.nativeGetName());
    assertEquals(2, document.nativeGetNumPages());
    assertEquals(1, document.nativeGetElements().size());
    assertTrue(document.nativeExistsTable("Visas"));
  }

  @Test
  public void validationOfAnImageNamesTheNationalityAndRunsOnlySomeWorkflows() throws Exception {
    String constant = "<Section name='Constant'>"
        + "<Parm name='EngineType' value='ConstantValidationEngine'/></Section>";
    // The constant engine lacks its keys: it would throw if it were not skipped.
    configure(
        Files.readString(SAMPLE)
            .replace("value=\"Sex\"/>", "value='Constant'/><Param type='string' value='Sex'/>")
            .replace("</Configuration>", constant + "</Configuration>"));
    validation.nativeValidateWithImage(document.handle(), image.nativeToBitmap());
    assertVerified(document, "Nationality=Germany@0.20", "Gender=F@0.95",
        "MRZ1=" + LINE_1 + "@0.10", "MRZ2=" + LINE_2 + "@0.10");
  }
}
