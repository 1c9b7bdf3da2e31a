package com.tavex.android.jnx.content_analytics;

import static com.tavex.android.jnx.Failures.assertRaises;
import static java.util.stream.Collectors.toList;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import android.graphics.Rect;
import com.tavex.android.jnx.configuration.Configuration;
import com.tavex.android.jnx.document.Document;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.List;
import org.junit.After;
import org.junit.Test;

public class MultiExtractionEngineTest {
  private final MultiExtractionEngine engine = new MultiExtractionEngine();
  private final Document document = new Document();
  private Configuration configuration;

  /** The shipped example, with further sections. */
  private static Configuration example(String sections) throws IOException {
    String text = new String(Files.readAllBytes(Paths.get(System.getProperty("docsight.root"),
                                 "examples", "config", "extraction.xml")),
        StandardCharsets.UTF_8);
    int end = text.lastIndexOf("</Configuration>");
    return Configuration.fromString(text.substring(0, end) + sections + text.substring(end));
  }

  @After
  public void close() {
    engine.close();
    engine.close();
    document.close();
    if (configuration != null)
      configuration.close();
  }

  private List<String> fields() {
    return document.nativeGetFields()
        .stream()
        .map(f -> f.nativeGetLabel() + "=" + f.nativeGetValue())
        .collect(toList());
  }

  private void word(String token, int left, int top, int width) {
    document.nativeAddElement(0, new Rect(left, top, left + width, top + 30), token);
  }

  @Test
  public void findsTheCardNumberAndExpiryDate() throws IOException {
    configuration = example("");
    engine.nativeInitialize(configuration.handle(), "X");
    document.nativeAddPage(0, 1000, 630);
    word("DEBIT", 150, 200, 90);
    for (int group = 0; group < 4; ++group) {
      word(group == 0 ? "4111" : "1111", 260 + 80 * group, 200, 60);
    }
    word("12.25", 300, 300, 80);
    assertTrue(engine.nativeExtract(document.handle()));
    // The number is single-instance in the example, so it comes after the engine's other fields.
    assertEquals(List.of("Card:Expiry=12/25", "Card:Number=4111111111111111"), fields());

    word("", 600, 400, 0);
    assertFalse(engine.nativeExtract(document.handle()));
    assertEquals(List.of("Card:Expiry=12/25", "Card:Number=4111111111111111"), fields());
  }

  @Test
  public void labelsAnUnseenFormWithATrainedModel() throws IOException {
    String folder = System.getProperty("docsight.trainedFields");
    configuration = example("<Section name='Y'><Parm name='Debug' type='bool' value='no'/>"
        + "<List name='ExtractionEngines'><Param type='string' value='R'/></List>"
        + "<List name='SingleInstanceFieldNames'/>"
        + "<Parm name='FullyQualifyLabels' type='bool' value='no'/><Section name='Models'>"
        + "<Parm name='CacheSize' type='int' value='10'/>"
        + "<Parm name='ModelPath' type='string' value='" + folder + "'/>"
        + "<Parm name='ModelFile' type='string' value='cache.db'/></Section></Section>");
    configuration.nativeSetStringValue("R.Models.ModelPath", folder);
    engine.nativeInitialize(configuration.handle(), "Y");
    document.nativeAddPage(0, 1000, 1000);
    for (String line : Files.readAllLines(Paths.get(folder, "unseen.txt"))) {
      String[] word = line.split(" ");
      document.nativeAddElement(0,
          new Rect(Integer.parseInt(word[1]), Integer.parseInt(word[2]), Integer.parseInt(word[3]),
              Integer.parseInt(word[4])),
          word[0]);
    }
    assertTrue(engine.nativeExtract(document.handle()));
    assertEquals(List.of("Name=J77 S77", "Date=D77"), fields());
  }

  @Test
  public void raisesTheEnginesErrors() throws IOException {
    configuration = example("<Section name='Bad'><Section name='Name'>"
        + "<Parm name='Debug' type='bool' value='no'/></Section></Section>"
        + "<Section name='Twice'><Parm name='Debug' type='bool' value='no'/>"
        + "<List name='ExtractionEngines'><Param type='string' value='Card'/>"
        + "<Param type='string' value='Card'/></List></Section>");
    assertRaises("[04002] Section name characters must be alphanumeric or underscore.",
        () -> engine.nativeInitialize(configuration.handle(), "Bad.Name"));
    assertRaises("[04030] MultiExtractionEngine: Configured engine names must be unique",
        () -> engine.nativeInitialize(configuration.handle(), "Twice"));
    configuration.nativeSetStringValue("Card.EngineType", "Foo");
    assertRaises("[04029] Engine type not supported",
        () -> engine.nativeInitialize(configuration.handle(), "X"));
  }
}
