package com.tavex.android.jnx.configuration;

import static com.tavex.android.jnx.Failures.assertRaises;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.util.Collections;
import org.junit.After;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

public class ConfigurationTest {
  @Rule public final TemporaryFolder folder = new TemporaryFolder();

  private final Configuration configuration = Configuration.fromString(
      "<!--c--><C><Section name='A'><Parm name='B' type='string' value='x'/>"
      + "<Parm name='D' inherit='A.B'/><Parm name='On' type='bool' value='no'/>"
      + "<Parm name='Lost' inherit='Nowhere'/></Section></C>");

  @After
  public void dispose() {
    configuration.close();
  }

  @Test
  public void textBeyondAsciiSurvivesAFile() {
    String text = "é<&\"ж中😀";
    String path = folder.getRoot() + "/į.xml";
    configuration.nativeSetStringValue("A.B", text);
    configuration.nativeSetBoolValue("A.On", true);
    configuration.nativeSaveToFile(path);
    try (Configuration loaded = new Configuration()) {
      loaded.nativeLoadFromFile(path);
      assertEquals(text, loaded.nativeGetStringValue("A.D"));
      assertEquals("yes", loaded.nativeGetStringValue("A.On"));
      assertTrue(loaded.nativeSaveToString().contains("<!--c-->"));
    }
  }

  @Test
  public void whatIsAbsentReadsAsEmpty() {
    for (String key : new String[] {"A.Missing", "A.Lost", "A"}) {
      assertEquals("", configuration.nativeGetStringValue(key));
    }
  }

  @Test
  public void aLongListArrivesWhole() {
    configuration.nativeLoadFromString("<C><List name='L'>"
        + "<Parm value='ü'/>".repeat(1000) + "</List></C>");
    assertEquals(Collections.nCopies(1000, "ü"), configuration.nativeGetStringValues("L"));
  }

  @Test
  public void failuresArriveWithTheirTexts() {
    assertRaises("[03001] File not found. (é😀)", () -> configuration.nativeLoadFromFile("é😀"));
    assertRaises("[03002]", () -> configuration.nativeLoadFromString("<C"));
    assertRaises("[03003]", () -> configuration.nativeSaveToFile(folder.getRoot() + "/no/x"));
    assertRaises("[03004]", () -> configuration.nativeGetStringValues("Missing"));
    assertRaises("[03007]", () -> configuration.nativeSetBoolValue("A.B", true));
    assertRaises("The string is null.", () -> configuration.nativeGetStringValue(null));
    configuration.close();
    assertRaises("The native object is null.", configuration::nativeSaveToString);
  }
}
