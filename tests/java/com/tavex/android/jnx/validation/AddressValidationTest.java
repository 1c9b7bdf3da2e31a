package com.tavex.android.jnx.validation;

import static com.tavex.android.jnx.Failures.assertRaises;
import static java.util.stream.Collectors.toList;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import android.graphics.Rect;
import com.tavex.android.jnx.configuration.Configuration;
import com.tavex.android.jnx.document.Document;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.util.List;
import java.util.zip.ZipEntry;
import java.util.zip.ZipOutputStream;
import org.junit.After;
import org.junit.Before;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

public class AddressValidationTest {
  private static final String[] MEANINGS = {"Address", "AddressLine1", "AddressLine2",
      "AddressLine3", "AddressLine4", "AddressLine5", "City", "State", "Zip"};

  @Rule public final TemporaryFolder folder = new TemporaryFolder();

  private final MultiValidationEngine engine = new MultiValidationEngine();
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

  private String archive(String name, String... entries) throws IOException {
    File file = folder.newFile(name + ".zip");
    try (ZipOutputStream zip = new ZipOutputStream(new FileOutputStream(file))) {
      for (int i = 0; i < entries.length; i += 2) {
        zip.putNextEntry(new ZipEntry(entries[i]));
        zip.write(entries[i + 1].getBytes(StandardCharsets.UTF_8));
        zip.closeEntry();
      }
    }
    return file.getPath();
  }

  @Before
  public void configure() throws IOException {
    String cities = archive("cities", "d/IL.txt", "SPRINGFIELD, IL 62704\n", "d/MX.txt",
        "GUADALAJARA, 44100, JALISCO\n", "d/PL.txt", "00-950 WARSZAWA\n", "d/DE.txt",
        "10115 BERLIN\n");
    String streets = archive("streets", "d/IL.txt", "MAIN STREET\n");
    configuration = Configuration.fromString("<Configuration>"
        + "<Section name='M'>" + parm("EngineType", "MultiValidationEngine") + list("InLabels", "A")
        + list("OutLabels", "A") + parm("CanValidate", "yes") + parm("Debug", "no")
        + list("ValidationEngines", "Address") + "</Section>"
        + "<Section name='Address'>" + parm("EngineType", "AddressValidationEngine")
        + list("InLabels", "L0", "L1", "L2", "L3", "L4", "L5", "L6") + list("OutLabels", MEANINGS)
        + list("OutLabelMeanings", MEANINGS) + parm("CanValidate", "yes") + parm("Debug", "no")
        + parm("UseCityDatabase", "yes") + parm("CityDatabaseFile", cities)
        + parm("UseStreetDatabase", "yes") + parm("StreetDatabaseFile", streets)
        + "</Section></Configuration>");
    engine.nativeInitialize(configuration.handle(), "M");
    document.nativeAddPage(0, 100, 100);
  }

  @After
  public void close() {
    engine.close();
    document.close();
    configuration.close();
  }

  private void add(String label, String value, int left) {
    document.nativeAddField(0, new Rect(left, 1, 50, 9), label, value, 0.5f);
  }

  // Each field with the left edge of its rectangle, which tells the line that it came from.
  private List<String> fields() {
    return document.nativeGetFields()
        .stream()
        .map(f
            -> f.nativeGetLabel() + "=" + f.nativeGetValue() + "@" + f.nativeGetConfidence() + "#"
                + f.nativeGetRectangle().left)
        .collect(toList());
  }

  @Test
  public void correctsAnAmericanAddress() {
    add("L0", "123 MIAN ST APT 5", 10);
    add("L1", "SPRNGFIELD IL 62704-1234", 20);
    assertTrue(engine.nativeValidate(document.handle()));
    assertEquals(List.of("L0=123 MIAN ST APT 5@0.5#10", "L1=SPRNGFIELD IL 62704-1234@0.5#20",
                     "Address=123 MAIN ST APT 5@0.1#10", "AddressLine1=123 MAIN ST APT 5@0.1#10",
                     "City=SPRINGFIELD@0.95#20", "State=IL@0.95#20", "Zip=62704@0.95#20"),
        fields());
  }

  @Test
  public void correctsMexicanAndPolishAddresses() {
    add("CountryShort", "MEX", 5);
    add("L0", "AV VALLARTA 100, GUADALAJARA, 44100, JAL.", 10);
    assertTrue(engine.nativeValidate(document.handle()));
    assertEquals(
        List.of("CountryShort=MEX@0.5#5", "L0=AV VALLARTA 100, GUADALAJARA, 44100, JAL.@0.5#10",
            "Address=AV VALLARTA 100, @0.1#10", "AddressLine1=AV VALLARTA 100, @0.1#10",
            "City=GUADALAJARA@0.95#10", "State=JAL@0.95#10", "Zip=44100@0.95#10"),
        fields());

    try (Document polish = new Document()) {
      polish.nativeAddPage(0, 100, 100);
      polish.nativeAddField(0, new Rect(5, 1, 50, 9), "CountryShort", "POL", 0.5f);
      polish.nativeAddField(0, new Rect(20, 1, 50, 9), "L1", "00-950 WARSZAVA", 0.5f);
      assertTrue(engine.nativeValidate(polish.handle()));
      assertEquals(List.of("City=WARSZAWA@0.95#20", "Zip=00-950@0.95#20"),
          polish.nativeGetFields()
              .stream()
              .skip(2)
              .map(f
                  -> f.nativeGetLabel() + "=" + f.nativeGetValue() + "@" + f.nativeGetConfidence()
                      + "#" + f.nativeGetRectangle().left)
              .collect(toList()));
    }
  }

  @Test
  public void anUnknownCountryFailsWithoutStaleFields() {
    add("City", "OLD", 1);
    add("L0", "1 MAIN ST", 2);
    add("CountryShort", "usa", 3);
    long handle = document.handle();
    assertRaises("AddressValidationEngine: Unknown country for address validation.",
        () -> engine.nativeValidate(handle));
    assertEquals(List.of("L0=1 MAIN ST@0.5#2", "CountryShort=usa@0.5#3"), fields());
    assertFalse(engine.nativeIsValid());
  }

  @Test
  public void theUnitedStatesAreTheDefault() {
    // Codes in capitals, an empty one, none, and a consular address abroad.
    String[][] countries = {{"USA", ""}, {"US", ""}, {"", ""}, {null, ""}, {"DEU", "CONSULAR"}};
    for (String[] country : countries) {
      try (Document american = new Document()) {
        american.nativeAddPage(0, 100, 100);
        american.nativeAddField(0, new Rect(1, 1, 50, 9), "L0", "1 MAIN ST", 0.5f);
        american.nativeAddField(0, new Rect(2, 1, 50, 9), "L1", "SPRINGFIELD IL 62704", 0.5f);
        if (country[0] != null) {
          american.nativeAddField(0, new Rect(3, 1, 50, 9), "CountryShort", country[0], 0.5f);
        }
        if (!country[1].isEmpty()) {
          american.nativeAddField(0, new Rect(4, 1, 50, 9), "State", country[1], 0.5f);
        }
        assertTrue(country[0], engine.nativeValidate(american.handle()));
        List<String> values = american.nativeGetFields()
                                  .stream()
                                  .map(f -> f.nativeGetLabel() + "=" + f.nativeGetValue())
                                  .collect(toList());
        assertTrue(values.toString(), values.contains("City=SPRINGFIELD"));
        assertTrue(values.toString(), values.contains("State=IL"));
      }
    }
  }
}
