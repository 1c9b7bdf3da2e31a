package com.tavex.mobile.fieldharvest;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import com.tavex.android.jnx.TempFolder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.Test;

public class LogConfigTest {
  @Test
  public void switchesAndPathsRoundTrip() throws Exception {
    assertFalse(LogConfig.isLogEnabled());
    assertEquals("", LogConfig.getLogFile());
    try (TempFolder temp = new TempFolder()) {
      Path folder = temp.resolve("\u012fx");
      Files.createDirectory(folder);
      Path log = folder.resolve("log.txt");
      LogConfig.setLogFile(log.toString());
      assertEquals(log.toString(), LogConfig.getLogFile());
      LogConfig.setLogFile("");
      assertEquals("", LogConfig.getLogFile());
      LogConfig.setDumpDir(folder.toString());
      assertEquals(folder.toString(), LogConfig.getDumpDir());
      for (boolean on : new boolean[] {true, false}) {
        LogConfig.setEqpxDumpEnabled(on);
        LogConfig.setTesseractDumpEnabled(on);
        LogConfig.setZeplDumpEnabled(on);
        assertEquals(on, LogConfig.isEqpxDumpEnabled());
        assertEquals(on, LogConfig.isTesseractDumpEnabled());
        assertEquals(on, LogConfig.isZeplDumpEnabled());
      }
      LogConfig.setLogEnabled(true);
      assertTrue(LogConfig.isLogEnabled());
    }
  }
}
