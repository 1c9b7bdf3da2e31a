package capture;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;

import com.tavex.android.jnx.qpx.Qpx;
import com.tavex.android.jnx.qpx.QpxImage;
import org.junit.Test;

/**
 * The Java host's natives judge the lines that the host prints, held against the engine's own
 * reading of the picture: lines that the reading does not give are refused, quoted, whatever they
 * hold.
 */
public class ZoneJudgementTest {
  private static final String NAMES = "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
  private static final String NUMBERS = "L898902C36DEU7408122F1204159ZE184226B<<<<<10";

  @Test
  public void judgesTheLinesPrintedAgainstTheEnginesReading() {
    assertTrue(new Qpx().nativeInitialize() >= 0);
    try (QpxImage image = new QpxImage()) {
      assertEquals(0, image.nativeFromFile(System.getProperty("docsight.passport")));
      assertNull(ZoneJudgement.refusalOf(image.handle(), new String[] {NAMES, NUMBERS}));
      // Another nationality, which the rules would take in lines judged alone.
      String other = NUMBERS.replace("DEU", "UTO");
      assertEquals("a machine-readable zone read that cannot be trusted: " + NAMES + " " + other
              + " (read again as " + NAMES + " " + NUMBERS + ")",
          ZoneJudgement.refusalOf(image.handle(), new String[] {NAMES, other}));
    }
  }
}
