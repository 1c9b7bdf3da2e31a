package com.tavex.android.jnx.xqpx;

import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import com.tavex.android.jnx.xqpx.Detection.XQpxMrzDetector;
import org.junit.Test;

/** In a process that never started the image engine, the MRZ detector says so. */
public class XQpxMrzDetectorWithoutEngineTest {
  @Test
  public void reportsTheEngineThatWasNeverStarted() {
    String settings = "<Configuration><Section name=\"Mz\">"
        + "<Parm name=\"DetectorType\" type=\"string\" value=\"MrzDetector\"/>"
        + "<Parm name=\"MaxSideSize\" type=\"int\" value=\"2000\"/></Section></Configuration>";
    try (XQpxMrzDetector detector = new XQpxMrzDetector();
         XQpxImage image = new XQpxImage(640, 480, 3)) {
      detector.nativeInitializeFromString(settings, "Mz");
      RuntimeException failure =
          assertThrows(RuntimeException.class, () -> detector.nativeProcess(image.handle()));
      assertTrue(failure.getMessage(), failure.getMessage().contains("(4)"));
    }
  }
}
